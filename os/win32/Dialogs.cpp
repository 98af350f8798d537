#include <windows.h>

#include <vector>

#include "os/DialogsSystem.h"

namespace os::dialogs_system {

int Show(const MessageBoxRequest& request) {
  UINT flags = MB_OK | MB_TASKMODAL;
  switch (request.icon) {
    case MessageBoxIcon::Error:
      flags |= MB_ICONERROR;
      break;
    case MessageBoxIcon::Information:
      flags |= MB_ICONINFORMATION;
      break;
    case MessageBoxIcon::Warning:
      flags |= MB_ICONWARNING;
      break;
    case MessageBoxIcon::None:
      break;
  }
  return MessageBoxA(nullptr, request.text.c_str(), request.caption.c_str(), flags);
}

// The process's own environment block, shared by every module of the process (the C runtime's
// copy of it is not).
std::string RecordFile() {
  DWORD size = GetEnvironmentVariableA(kMessageBoxesVariable, nullptr, 0);
  if (size == 0) return {};
  std::vector<char> buffer(size + 1, '\0');
  GetEnvironmentVariableA(kMessageBoxesVariable, buffer.data(), size + 1);
  return buffer.data();
}

void SetRecordFile(const std::string& file) {
  SetEnvironmentVariableA(kMessageBoxesVariable, file.empty() ? nullptr : file.c_str());
}

}  // namespace os::dialogs_system
