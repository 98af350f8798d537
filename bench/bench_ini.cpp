// A news file of 10,000 items read the way the news run reads a topic: the reader opened on it,
// section "1"'s "Titulo", then for every item its four keys and the next item's "Titulo". Its
// floor: the same file read whole with one read, and every line found with memchr.
#include <cstring>
#include <string>

#include "bench/Harness.h"
#include "bench/NewsFile.h"
#include "news/IniFiles32.h"
#include "rtl/SysUtils.h"

namespace {

constexpr int kItems = 10000;

// The look-ups of one topic, as the news run makes them; gives the number of items read.
int ReadAsTheRunDoes(const std::string& path, std::size_t& bytes) {
  const TIniFile32 ini(path);
  if (ini.ReadString("1", "Titulo", "").empty()) return 0;
  for (int item = 1;; ++item) {
    const std::string section = IntToStr(item);
    bytes += ini.ReadString(section, "Data", "").size();
    bytes += ini.ReadString(section, "Titulo", "").size();
    bytes += ini.ReadString(section, "Texto", "").size();
    bytes += ini.ReadString(section, "Bibliog", "").size();
    if (ini.ReadString(IntToStr(item + 1), "Titulo", "").empty()) return item;
  }
}

std::size_t CountLines(const bench::FileBytes& file) {
  std::size_t lines = 0;
  const char* at = file.data.get();
  const char* end = at + file.size;
  while (at < end) {
    const void* lineEnd = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    ++lines;
    if (lineEnd == nullptr) break;
    at = static_cast<const char*>(lineEnd) + 1;
  }
  return lines;
}

}  // namespace

int main() {
  bench::StartProgram();
  const std::string path = bench::WorkFolder() + "/noticia.txt";
  const std::uint64_t size = bench::WriteNewsFile(path, kItems, 1);

  std::size_t bytes = 0;
  const bench::Work reader{{}, [&] {
                             if (ReadAsTheRunDoes(path, bytes) != kItems) {
                               bench::Fail("the reader did not find every item");
                             }
                           }};
  std::size_t lines = 0;
  const bench::Work floor{{}, [&] { lines += CountLines(bench::ReadWhole(path)); }};
  const std::vector<double> times = bench::ByTurns(15, {reader, floor});
  if (bytes == 0 || lines == 0) bench::Fail("nothing was read");

  const double ratio = times[0] / times[1];
  bench::Report("ini",
                "news file of 10,000 items (" + bench::Megabytes(size) +
                    "): open and every look-up of a run; floor: read + memchr line scan",
                bench::Milliseconds(times[0]), bench::Milliseconds(times[1]), ratio,
                bench::AtMost(ratio, bench::Target() == "wine" ? 3.0 : 2.0));
  return 0;
}
