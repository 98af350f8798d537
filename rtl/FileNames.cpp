/*
 * Works on file names purely as text, without looking at the disk.
 */
#include "rtl/FileNames.h"

namespace {
#if defined(_WIN32)
constexpr std::string_view kFolderEnds = "\\:";
#else
constexpr std::string_view kFolderEnds = "/";
#endif
}  // namespace

std::string ExtractFilePath(std::string_view fileName) {
  std::size_t end = fileName.find_last_of(kFolderEnds);
  if (end == std::string_view::npos) return {};
  // The separator is kept: on Linux "/a/b.txt" gives "/a/", so a name can be appended directly.
  return std::string(fileName.substr(0, end + 1));
}

std::string IncludeTrailingPathDelimiter(std::string_view name) {
  std::string result(name);
  if (!result.empty() && result.back() != PathDelim) result += PathDelim;
  return result;
}
