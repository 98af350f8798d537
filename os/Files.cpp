#include "os/Files.h"

namespace os {

void WriteWholeFile(const std::string& fileName, std::string_view content) {
  NewFile file(fileName);
  file.Write(content);
  file.Close();
}

}  // namespace os
