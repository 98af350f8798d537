// What each target's implementation of the message boxes gives the common part (os/Dialogs.cpp).
#pragma once

#include <string>

#include "os/Dialogs.h"

namespace os::dialogs_system {

// Shows the box as the system does and answers its result.
int Show(const MessageBoxRequest& request);

// The value of KVR_MESSAGE_BOXES in the process's environment, and setting it (empty removes it).
std::string RecordFile();
void SetRecordFile(const std::string& file);

}  // namespace os::dialogs_system
