// A news file of 20,000 items ("1" to "20000", each with "Data", "Titulo", "Texto" and
// "Bibliog"), read the way the news run reads a topic: section "1"'s "Titulo", then for every
// item its four keys and the next item's "Titulo". Beside it, one pass of inih over the same
// file, storing every value in a hash map, and looking the same keys up there.
#include <benchmark/benchmark.h>
#include <ini.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "news/IniFiles32.h"
#include "rtl/SysUtils.h"

namespace {

constexpr int kItems = 20000;

// Lines stay below inih's limit of 200 bytes, so that both readers see the same values.
std::string NewsFile() {
  std::string text;
  for (int n = 1; n <= kItems; ++n) {
    text += Format("[%d]\r\n", {n});
    text += Format("Data=%d/%d/2007\r\n", {n % 28 + 1, n % 12 + 1});
    text += Format("Titulo=Notícia número %d sobre saúde pública e prevenção\r\n", {n});
    text += Format(
        "Texto=Estudo %d avalia a eficácia de intervenções em atenção básica, com "
        "resultados que sugerem redução de internações e melhora da adesão ao tratamento.\r\n",
        {n});
    text += Format("Bibliog=Rev. Saúde Pública %d, vol. %d, p. %d-%d\r\n",
                   {2007, n % 40, n % 300, n % 300 + 9});
  }
  return text;
}

const std::string& NewsFileName() {
  static const std::string name = [] {
    std::string path = (std::filesystem::temp_directory_path() / "kvr_bench_noticia.txt").string();
    std::ofstream(path, std::ios::binary) << NewsFile();
    return path;
  }();
  return name;
}

void BM_TIniFile32_Open(benchmark::State& state) {
  for (auto _ : state) {
    TIniFile32 ini(NewsFileName());
    benchmark::DoNotOptimize(ini);
  }
}
BENCHMARK(BM_TIniFile32_Open)->Unit(benchmark::kMillisecond);

void BM_TIniFile32_NewsRunLookups(benchmark::State& state) {
  for (auto _ : state) {
    TIniFile32 ini(NewsFileName());
    std::size_t bytes = 0;
    int items = 0;
    if (!ini.ReadString("1", "Titulo", "").empty()) {
      for (int n = 1;; ++n) {
        std::string section = IntToStr(n);
        bytes += ini.ReadString(section, "Data", "").size();
        bytes += ini.ReadString(section, "Titulo", "").size();
        bytes += ini.ReadString(section, "Texto", "").size();
        bytes += ini.ReadString(section, "Bibliog", "").size();
        ++items;
        if (ini.ReadString(IntToStr(n + 1), "Titulo", "").empty()) break;
      }
    }
    if (items != kItems) state.SkipWithError("not every item was read");
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["items"] = kItems;
}
BENCHMARK(BM_TIniFile32_NewsRunLookups)->Unit(benchmark::kMillisecond);

using Values = std::unordered_map<std::string, std::string>;

std::string Key(const char* section, const char* name) {
  std::string key = section;
  key += '\n';
  key += name;
  return key;
}

int StoreValue(void* user, const char* section, const char* name, const char* value) {
  static_cast<Values*>(user)->emplace(Key(section, name), value);
  return 1;
}

void BM_Inih_OnePassAndLookups(benchmark::State& state) {
  for (auto _ : state) {
    Values values;
    values.reserve(4 * kItems);
    if (ini_parse(NewsFileName().c_str(), &StoreValue, &values) != 0) {
      state.SkipWithError("inih could not parse the file");
    }
    std::size_t bytes = 0;
    for (int n = 1; n <= kItems; ++n) {
      std::string section = IntToStr(n);
      for (const char* name : {"Data", "Titulo", "Texto", "Bibliog"}) {
        auto found = values.find(Key(section.c_str(), name));
        if (found != values.end()) bytes += found->second.size();
      }
      benchmark::DoNotOptimize(values.find(Key(IntToStr(n + 1).c_str(), "Titulo")));
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["items"] = kItems;
}
BENCHMARK(BM_Inih_OnePassAndLookups)->Unit(benchmark::kMillisecond);

int CountValue(void* user, const char* /*section*/, const char* /*name*/, const char* value) {
  *static_cast<std::size_t*>(user) += std::char_traits<char>::length(value);
  return 1;
}

void BM_Inih_OnePassOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t bytes = 0;
    if (ini_parse(NewsFileName().c_str(), &CountValue, &bytes) != 0) {
      state.SkipWithError("inih could not parse the file");
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_Inih_OnePassOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
