/*
 * Sends a message box to the first of three takers that is there to answer it, and keeps the
 * one-line text form of recorded boxes. ShowMessageBox makes that choice for each box, so a change
 * of hook or record file takes effect with the next one. MessageBoxLine and ParseMessageBoxLine
 * share the icon names and the escaping, and must change together for recorded files to stay
 * readable.
 */
#include "os/Dialogs.h"

#include <cstdio>
#include <fstream>
#include <utility>

#include "os/DialogsSystem.h"
#include "os/Module.h"
#include "rtl/EscapedText.h"

namespace os {

namespace {

// Built on the first call, so a hook can also be set while other static objects are still being
// initialised.
MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

const char* IconName(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error:
      return "error";
    case MessageBoxIcon::Information:
      return "information";
    case MessageBoxIcon::Warning:
      return "warning";
    case MessageBoxIcon::None:
      break;
  }
  return "none";
}

// Compares with the names IconName gives, case-sensitively; `icon` keeps its value when none
// matches.
bool IconFromName(const std::string& name, MessageBoxIcon& icon) {
  for (MessageBoxIcon candidate : {MessageBoxIcon::None, MessageBoxIcon::Error,
                                   MessageBoxIcon::Information, MessageBoxIcon::Warning}) {
    if (name == IconName(candidate)) {
      icon = candidate;
      return true;
    }
  }
  return false;
}

// Appends the box to the file in one write, so that boxes of several modules stay whole lines.
// A file that cannot be written loses the box; the box still counts as answered.
void Record(const std::string& file, const MessageBoxRequest& request) {
  const std::string line = MessageBoxLine(request) + "\n";
  // Binary mode keeps the line end a bare line feed on Windows too; the reader does not strip
  // carriage returns.
  if (std::FILE* out = std::fopen(file.c_str(), "ab"); out != nullptr) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
  }
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
  Hook() = std::move(hook);
}

int ShowMessageBox(const MessageBoxRequest& request) {
  if (Hook()) return Hook()(request);
  if (std::string file = dialogs_system::RecordFile(); !file.empty()) {
    Record(file, request);
    return 1;
  }
  return dialogs_system::Show(request);
}

void RecordMessageBoxesIn(const std::string& file) {
  dialogs_system::SetRecordFile(file);
}

std::string MessageBoxLine(const MessageBoxRequest& request) {
  std::string line = IconName(request.icon);
  line += '\t';
  line += EscapeText(request.caption);
  line += '\t';
  line += EscapeText(request.text);
  return line;
}

bool ParseMessageBoxLine(const std::string& line, MessageBoxRequest& request) {
  // Escaped fields hold no raw tab, so a box has exactly two. In "error<TAB>Disk<TAB>Full" they
  // stand at 5 and 10, which gives the fields 0-4, 6-9 and from 11 on.
  const std::size_t first = line.find('\t');
  if (first == std::string::npos) return false;
  const std::size_t second = line.find('\t', first + 1);
  if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) {
    return false;
  }
  // Filled aside, so that `request` stays untouched when a later field turns out to be malformed.
  MessageBoxRequest parsed;
  if (!IconFromName(line.substr(0, first), parsed.icon) ||
      !UnescapeText(line.substr(first + 1, second - first - 1), parsed.caption) ||
      !UnescapeText(line.substr(second + 1), parsed.text)) {
    return false;
  }
  request = std::move(parsed);
  return true;
}

std::vector<MessageBoxRequest> ReadRecordedMessageBoxes(const std::string& file) {
  std::vector<MessageBoxRequest> boxes;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    MessageBoxRequest request;
    if (ParseMessageBoxLine(line, request)) boxes.push_back(std::move(request));
  }
  return boxes;
}

}  // namespace os

namespace {

// The application's title: the file name of this module without folder and extension.
std::string ApplicationTitle() {
  std::string name = os::ThisModuleFileName(260);
  // The folder goes first, or a point in a folder name would count as the extension's:
  // "/opt/app.d/news" must give "news", not "/opt/app".
  if (std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  if (std::size_t point = name.rfind('.'); point != std::string::npos) name.erase(point);
  return name;
}

}  // namespace

void ShowMessage(const std::string& text) {
  os::ShowMessageBox({text, ApplicationTitle(), os::MessageBoxIcon::None});
}
