#include <stdlib.h>

#include <cstdio>

#include "os/DialogsSystem.h"
#include "rtl/Utf8.h"

namespace os::dialogs_system {

int Show(const MessageBoxRequest& request) {
  // There is nobody to click on the Linux twin: the box is written out, in the terminal's UTF-8,
  // and counts as confirmed.
  std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(request.caption).c_str(),
               Cp1252ToUtf8(request.text).c_str());
  return 1;
}

std::string RecordFile() {
  const char* file = getenv(kMessageBoxesVariable);
  return file != nullptr ? file : "";
}

void SetRecordFile(const std::string& file) {
  if (file.empty()) {
    unsetenv(kMessageBoxesVariable);
  } else {
    setenv(kMessageBoxesVariable, file.c_str(), 1);
  }
}

}  // namespace os::dialogs_system
