// File names of the running code.
#pragma once

#include <cstdint>
#include <string>

namespace os {

// The full file name of the module that holds this code: the conduit library when it is linked
// into it, the program otherwise. The name is read as the system writes it into a buffer of
// `bufferSize` characters, so at most bufferSize - 1 characters are kept.
std::string ThisModuleFileName(std::uint32_t bufferSize);

// The full file name of the executable of the running process.
std::string HostProgramFileName();

}  // namespace os
