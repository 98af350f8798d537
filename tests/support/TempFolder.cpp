/*
 * Creates a uniquely named folder on construction and removes it on destruction, so the files live
 * only as long as the object. Reads and writes turn a name into a full path through File(). The
 * byte-vector overloads go through the text ones, which open in binary mode and raise
 * std::runtime_error on failure.
 */
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder() {
  std::random_device random;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        base / ("kvr_test_" + std::to_string(random()) + "_" + std::to_string(random()));
    // False means the name is already taken, so another is drawn; other failures throw at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::File(std::string_view name) const {
  // The name must be relative: joining an absolute one drops path_.
  return (std::filesystem::path(path_) / name).string();
}

std::vector<std::string> TempFolder::FileNames() const {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string TempFolder::Write(std::string_view name, std::string_view content) const {
  std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  // Checked after close(), so that errors from flushing the buffer count too.
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TempFolder::Write(std::string_view name,
                              const std::vector<std::uint8_t>& content) const {
  // The explicit length keeps zero bytes in the content.
  return Write(name,
               std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

std::string TempFolder::Read(std::string_view name) const {
  std::ifstream in(File(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + File(name));
  std::ostringstream text;
  // An empty file sets failbit on text only, and the result is an empty string.
  text << in.rdbuf();
  return text.str();
}

std::vector<std::uint8_t> TempFolder::ReadBytes(std::string_view name) const {
  std::string content = Read(name);
  return std::vector<std::uint8_t>(content.begin(), content.end());
}
