// Message boxes. A box goes, in this order, to the hook that the running program set, to the file
// that KVR_MESSAGE_BOXES names, or to the system: the Windows target shows a real modal box, the
// Linux twin writes the box to standard error.
//
// KVR_MESSAGE_BOXES is the seam for tests and the host program's test mode; users never set it.
// A box shown by a library loaded at run time cannot be answered by a hook of the program (they are
// separate modules), and a real box would wait for a click. When the variable names a file, every
// box is appended to it and answered OK (1) instead of being shown, on both targets. One box is
// one line, its fields separated by a tab:
//
//   ICON<TAB>CAPTION<TAB>TEXT
//
// ICON is one of "none", "error", "information", "warning". In CAPTION and TEXT a backslash is
// written "\\", a tab "\t", a line feed "\n" and a carriage return "\r"; every other byte (code
// page 1252) is written as it is. ReadRecordedMessageBoxes reads such a file back.
//
// The form library's plain message box, ShowMessage, is one of these boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace os {

enum class MessageBoxIcon : std::uint8_t { None, Error, Information, Warning };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageBoxIcon icon = MessageBoxIcon::None;

  bool operator==(const MessageBoxRequest&) const = default;
};

// Answers a box instead of the user; what it returns is the box's result (1 is OK).
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Sets the hook of this module; an empty one gives the boxes back to the file or the system.
void SetMessageBoxHook(MessageBoxHook hook);

// Shows a modal box with one OK button and returns when it is closed.
int ShowMessageBox(const MessageBoxRequest& request);

// The name of the environment variable that records the boxes of the whole process.
inline constexpr const char* kMessageBoxesVariable = "KVR_MESSAGE_BOXES";

// Records every box of this process, and of the programs it starts, in `file` from now on; an
// empty name shows them again.
void RecordMessageBoxesIn(const std::string& file);

// One box as a line of the file (without the line end), and back. A line that is not a box gives
// false.
std::string MessageBoxLine(const MessageBoxRequest& request);
bool ParseMessageBoxLine(const std::string& line, MessageBoxRequest& request);

// Every box recorded in `file`, in order; none when it does not exist.
std::vector<MessageBoxRequest> ReadRecordedMessageBoxes(const std::string& file);

}  // namespace os

// The plain message box of an application: shows `text` with the application's title (the file
// name of the module that holds this code, without folder and extension) as caption, without an
// icon, and returns when it is closed.
void ShowMessage(const std::string& text);
