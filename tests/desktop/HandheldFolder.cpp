/*
 * Gives each test a uniquely named scratch directory on the real disk and moves whole binary files
 * in and out of it, throwing when a file cannot be read or written.
 */
#include "tests/desktop/HandheldFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

HandheldFolder::HandheldFolder() {
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    path_ = base / ("kvr-handheld-" + std::to_string(random()) + std::to_string(random()));
    // A name already taken answers false and another is drawn; attempts count from 0, so the 101st
    // failure throws.
    if (fs::create_directory(path_)) break;
    if (attempt == 100) throw Exception("no temporary folder could be made");
  }
}

HandheldFolder::~HandheldFolder() {
  // With an error code remove_all reports no failure by exception, which must not leave a
  // destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::vector<std::string> HandheldFolder::FileNames() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

TPdbBytes HandheldFolder::Read(const std::string& fileName) const {
  std::ifstream in(File(fileName), std::ios::binary);
  if (!in) throw Exception("cannot read " + fileName);
  return TPdbBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void HandheldFolder::Write(const std::string& fileName, const TPdbBytes& bytes) const {
  std::ofstream out(File(fileName), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Exception("cannot write " + fileName);
}
