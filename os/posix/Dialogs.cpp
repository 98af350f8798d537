#include <stdlib.h>

#include <cstdio>

#include "os/DialogsSystem.h"

namespace os::dialogs_system {

int Show(const MessageBoxRequest& request) {
  // There is nobody to click on the Linux twin: the box is written out and counts as confirmed.
  std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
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
