// Run-time loading of libraries and look-up of their functions by name.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/ProcVar.h"

namespace os {

// The module handle of a loaded library; 0 when the load failed.
using LibraryHandle = std::uintptr_t;

// Loads a library by path, or by bare name through the system's search order.
LibraryHandle LoadLib(const std::string& fileName);
// The address of an exported function, or null when the library has no such name.
TProcAddress FindProc(LibraryHandle library, const char* name);
void FreeLib(LibraryHandle library);
// Whether the library of that path is loaded in this process now (nothing is loaded to tell).
bool IsLibLoaded(const std::string& fileName);
// The system's text for the last failed load, for diagnostics.
std::string LastLoadError();

}  // namespace os
