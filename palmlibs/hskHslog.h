// The HotSync log of the Palm desktop ("hslog20.dll").
#pragma once

#include <cstdint>

#include "rtl/CallingConvention.h"
#include "rtl/ProcVar.h"

// Adds one entry: the zero-terminated text, the activity code, and the time-stamp flag as a
// Windows BOOL (-1 true, 0 false). The result is not examined.
using TLogAddEntry = std::int32_t(KVR_CDECL*)(const char* text, std::int32_t activity,
                                              std::int32_t timeStamp);

extern TProcVar<TLogAddEntry> LogAddEntry;
