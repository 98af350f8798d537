// A fresh folder below the system's temporary folder, deleted with everything in it when the
// object goes.
#pragma once

#include <string>
#include <string_view>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's full path, and the full path of a name inside it.
  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const;

  // Writes a file inside the folder, byte for byte, and reads one back.
  std::string Write(std::string_view name, std::string_view content) const;
  std::string Read(std::string_view name) const;

 private:
  std::string path_;
};
