// The process's current folder.
#pragma once

#include <string>

namespace os {

std::string GetCurrentFolder();
// Makes `folder` the current folder; false when it cannot be changed (an empty name included).
bool SetCurrentFolder(const std::string& folder);

}  // namespace os
