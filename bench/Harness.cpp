/*
 * Measures work against a floor and turns the outcome into printed figures. ByTurns times each run
 * through TimeOnce and reduces each piece's times with MedianOf; the caller divides two medians
 * and hands the ratio to AtMost for a verdict and to Report for printing. WorkFolder, ReadWhole
 * and WriteWhole end the process through Fail, so callers get no error to check.
 */
#include "bench/Harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "forms/FormWindows.h"
#include "os/Locale.h"
#include "rtl/SysUtils.h"

namespace bench {

namespace {

double TimeOnce(const Work& work) {
  // An empty setup is skipped, since calling an empty std::function throws; run has no such test
  // and must be set.
  if (work.setup) work.setup();
  const auto start = std::chrono::steady_clock::now();
  work.run();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

double MedianOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  // At least one time is needed, or the indexes below leave the vector. Times of 1, 2, 3 and 10
  // give middle 2 and the median (2 + 3) / 2 = 2.5, so one slow run hardly counts.
  const std::size_t middle = times.size() / 2;
  return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

void StartProgram() {
  FormatSettings = UserFormatSettings();
  forms::InstallFormWindows();
}

std::string_view Target() {
#ifdef _WIN32
  return "wine";
#else
  return "linux";
#endif
}

std::vector<double> ByTurns(int runs, const std::vector<Work>& works) {
  if (const char* chosen = std::getenv("KVR_BENCH_RUNS"); chosen != nullptr && *chosen != '\0') {
    // Text that is no number gives 0 from atoi and is raised to 1, so MedianOf still gets a time.
    runs = std::max(1, std::atoi(chosen));
  }
  if (runs > 1) {
    for (const Work& work : works) TimeOnce(work);
  }
  std::vector<std::vector<double>> times(works.size());
  for (int i = 0; i < runs; ++i) {
    // Running every piece once per round spreads a slow spell of the machine over them instead of
    // charging it to one.
    for (std::size_t w = 0; w < works.size(); ++w) times[w].push_back(TimeOnce(works[w]));
  }
  std::vector<double> medians;
  for (std::vector<double>& workTimes : times) medians.push_back(MedianOf(std::move(workTimes)));
  return medians;
}

// The unrounded ratio is compared: 2.004 against a limit of 2 prints as 2.00x and still misses.
Goal AtMost(double ratio, double limit) {
  return {"at most " + Fixed(limit, 2) + "x", ratio <= limit};
}

void Report(std::string_view id, std::string_view what, std::string_view value,
            std::string_view floor, double ratio, const Goal& goal) {
  const std::string target(Target());
  const std::string ratioText = Fixed(ratio, 2) + "x";
  const std::string goalText = goal.text.empty() ? "-" : goal.text;
  const char* verdict = goal.text.empty() ? "-" : goal.met ? "met" : "missed";
  // A string_view need not end in a zero byte, so its length is passed as the precision.
  std::printf("| %s | %.*s | %.*s | %.*s | %s | %s | %s |\n", target.c_str(),
              static_cast<int>(what.size()), what.data(), static_cast<int>(value.size()),
              value.data(), static_cast<int>(floor.size()), floor.data(), ratioText.c_str(),
              goalText.c_str(), verdict);
  std::printf("result\t%s\t%.*s\t%.*s\t%.*s\t%.*s\t%.6f\t%s\t%s\n", target.c_str(),
              static_cast<int>(id.size()), id.data(), static_cast<int>(what.size()), what.data(),
              static_cast<int>(value.size()), value.data(), static_cast<int>(floor.size()),
              floor.data(), ratio, goalText.c_str(), verdict);
  std::fflush(stdout);
}

std::string Milliseconds(double seconds) {
  return Fixed(seconds * 1000, seconds < 0.1 ? 1 : 0) + " ms";
}

std::string Megabytes(std::uint64_t bytes) {
  return Fixed(static_cast<double>(bytes) / (1024.0 * 1024.0), 1) + " MB";
}

std::string TargetPath(std::string path) {
#ifdef _WIN32
  if (!path.empty() && path.front() == '/') path = "Z:" + path;
#endif
  return path;
}

std::string WorkFolder() {
  const char* folder = std::getenv("KVR_BENCH_DIR");
  if (folder == nullptr || *folder == '\0') {
    Fail("KVR_BENCH_DIR is not set: run the benchmarks through scripts/bench.sh");
  }
  return TargetPath(folder);
}

FileBytes ReadWhole(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot open " + path);
  FileBytes bytes;
  // Stays false for an empty file or a failed seek too, so both end in Fail.
  bool read = false;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    std::rewind(file);
    if (size > 0) {
      bytes.size = static_cast<std::size_t>(size);
      // Not filled first: the one read fills it.
      bytes.data = std::make_unique_for_overwrite<char[]>(bytes.size);
      read = std::fread(bytes.data.get(), 1, bytes.size, file) == bytes.size;
    }
  }
  std::fclose(file);
  if (!read) Fail("cannot read " + path);
  return bytes;
}

void WriteWhole(const std::string& path, const char* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot create " + path);
  const bool written = std::fwrite(data, 1, size, file) == size;
  // fclose is called first so that the file is closed even after a short write, and because
  // buffered bytes may fail only then.
  if (std::fclose(file) != 0 || !written) Fail("cannot write " + path);
}

void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::remove(to);
  std::filesystem::copy_file(from, to);
}

// Leaves through exit, so destructors of the callers' local objects do not run.
void Fail(std::string_view message) {
  std::fprintf(stderr, "benchmark failed: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::exit(1);
}

}  // namespace bench
