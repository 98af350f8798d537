#include "os/Dialogs.h"

#include <cstdio>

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
  // There is nobody to click on the Linux twin: the box is written out and counts as confirmed.
  std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
  if (Hook()) return Hook()(request);
  return 1;
}

}  // namespace os
