// A fresh folder below the system's temporary folder, deleted with everything in it when the
// object goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's full path, and the full path of a name inside it.
  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const;
  // The names of the files and folders in the folder, sorted.
  std::vector<std::string> FileNames() const;

  // Writes a file inside the folder, byte for byte, and answers its full path.
  std::string Write(std::string_view name, std::string_view content) const;
  std::string Write(std::string_view name, const std::vector<std::uint8_t>& content) const;
  // Reads a file of the folder back, byte for byte.
  std::string Read(std::string_view name) const;
  std::vector<std::uint8_t> ReadBytes(std::string_view name) const;

 private:
  std::string path_;
};
