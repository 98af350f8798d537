// The benchmarks' own small harness, the same on both targets: a piece of work and its floor (the
// same bytes read, scanned or written the cheapest way) are run by turns in one process, and the
// medians of their times are compared. Each figure is printed as a line of a table, and once more
// as a tab-separated "result" line that scripts/bench.sh gathers from both targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Starts the program as the conduit library starts: the texts of numbers, dates and times follow
// the user's locale, and forms get the windows of this target (the HotSync's wait window). Every
// benchmark calls it first.
void StartProgram();

// "linux" or "wine" (the Windows target, which runs under the emulator here).
std::string_view Target();

// One piece of work to time: `setup` runs before each timed run and is not timed.
struct Work {
  std::function<void()> setup;
  std::function<void()> run;
};

// Runs the pieces of work by turns, `runs` times each (KVR_BENCH_RUNS, when set, in place of
// `runs`), after one untimed run of each that warms the caches (none for a single run), and
// gives the median time of each in seconds, in their order.
std::vector<double> ByTurns(int runs, const std::vector<Work>& works);

// What a figure must come to, and whether it does.
struct Goal {
  std::string text;  // "at most 2.00x"
  bool met = false;
};
Goal AtMost(double ratio, double limit);

// One figure: `id` names it for the script, `what` says what was measured, `value` and `floor`
// give the two measurements as texts, `ratio` the one against the other; a figure without a
// goal of its own has an empty goal text.
void Report(std::string_view id, std::string_view what, std::string_view value,
            std::string_view floor, double ratio, const Goal& goal);

// Texts of measurements.
std::string Milliseconds(double seconds);
std::string Megabytes(std::uint64_t bytes);

// Folders the benchmarks use: KVR_BENCH_DIR (a folder of this run, created by the script), as a
// path of this target.
std::string WorkFolder();

// A Linux path from the environment as a path of this target (under Wine the Linux root is the
// drive Z:).
std::string TargetPath(std::string path);

// The floors' own moves of bytes: a whole file read with one read into a buffer of its size,
// allocated for each run as the work measured against it allocates the memory that holds what
// it reads, and bytes written into a new file with one write.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
};
FileBytes ReadWhole(const std::string& path);
void WriteWhole(const std::string& path, const char* data, std::size_t size);

// Copies a file over any file of the target's name (the Windows target's run-time library does
// not replace a file through std::filesystem::copy_file).
void CopyFile(const std::string& from, const std::string& to);

// Fails the benchmark with a message: a figure is never printed for work that went wrong.
[[noreturn]] void Fail(std::string_view message);

}  // namespace bench
