#include "os/Shell.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace os {

std::int32_t DeleteTreeSilently(std::string_view path) noexcept {
  // The same names as the Windows shell accepts: no wildcard, no zero character.
  if (path.empty() || path.find_first_of(std::string_view("*?\0", 3)) != std::string_view::npos) {
    return EINVAL;
  }
  try {
    std::filesystem::path target{std::string(path)};
    std::error_code error;
    // A missing path is a failure, as it is for the shell.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
      return error ? error.value() : ENOENT;
    }
    std::filesystem::remove_all(target, error);
    if (error) return error.value() != 0 ? error.value() : EIO;
    return 0;
  } catch (...) {
    return ENOMEM;
  }
}

}  // namespace os
