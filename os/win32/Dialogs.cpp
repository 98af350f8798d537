#include "os/Dialogs.h"

#include <windows.h>

namespace os {

namespace {
MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
  Hook() = std::move(hook);
}

int ShowMessageBox(const MessageBoxRequest& request) {
  if (Hook()) return Hook()(request);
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

}  // namespace os
