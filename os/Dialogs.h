// Message boxes. Tests and the host program can take them over through a hook; without one the
// Windows target shows a real box and the Linux twin writes the box to standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace os {

enum class MessageBoxIcon : std::uint8_t { None, Error, Information, Warning };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageBoxIcon icon = MessageBoxIcon::None;
};

// Answers a box instead of the user; what it returns is the box's result (1 is OK).
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Sets the hook; an empty one restores the system's box.
void SetMessageBoxHook(MessageBoxHook hook);

// Shows a modal box with one OK button and returns when it is closed.
int ShowMessageBox(const MessageBoxRequest& request);

}  // namespace os
