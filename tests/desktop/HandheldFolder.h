// A handheld folder of the tests' own: a new empty folder under the system's temporary folder,
// removed with everything in it when the object ends, and small helpers for its files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/PdbFile.h"

class HandheldFolder {
 public:
  HandheldFolder();
  ~HandheldFolder();
  HandheldFolder(const HandheldFolder&) = delete;
  HandheldFolder& operator=(const HandheldFolder&) = delete;

  std::string Path() const { return path_.string(); }
  std::filesystem::path File(const std::string& fileName) const { return path_ / fileName; }
  // The names of the files in the folder, sorted.
  std::vector<std::string> FileNames() const;

  TPdbBytes Read(const std::string& fileName) const;
  void Write(const std::string& fileName, const TPdbBytes& bytes) const;

 private:
  std::filesystem::path path_;
};
