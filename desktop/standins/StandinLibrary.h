// What the six stand-in libraries of the Palm desktop share: the desktop they belong to, answers
// that never let a failure out, and the entry points that nothing of the conduit calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "desktop/standins/PalmDesktop.h"
#include "rtl/CallingConvention.h"

// The desktop of the folder from which this library was loaded.
TPalmDesktop ThisDesktop();

// Copies `text` and its terminating zero into a caller's buffer of `size` bytes; false, and
// nothing written, when it does not fit.
bool CopyToBuffer(const std::string& text, char* buffer, std::size_t size) noexcept;

// Palm result codes that the stand-ins of the Conduit Manager and the user data answer.
inline constexpr std::int32_t kStandinNone = 0;
inline constexpr std::int32_t kStandinIndexOutOfRange = -1001;
inline constexpr std::int32_t kStandinNotFound = -1003;
inline constexpr std::int32_t kStandinEntryInUse = -1005;
inline constexpr std::int32_t kStandinCannotAccess = -1006;
inline constexpr std::int32_t kStandinValueNotSet = -1008;
inline constexpr std::int32_t kStandinBufferTooSmall = -1010;
inline constexpr std::int32_t kStandinInvalidCreator = -1012;
inline constexpr std::int32_t kStandinInvalidPointer = -1013;
inline constexpr std::int32_t kStandinNotSupported = -1017;

// Answers a text in a caller's buffer whose size in bytes `size` points to: 0, -1013 for a null
// pointer, -1010 when the text and its zero byte do not fit.
template <typename Size>
std::int32_t AnswerText(const std::string& text, char* buffer, const Size* size) noexcept {
  if (buffer == nullptr || size == nullptr) return kStandinInvalidPointer;
  if (*size < 0 || !CopyToBuffer(text, buffer, static_cast<std::size_t>(*size))) {
    return kStandinBufferTooSmall;
  }
  return kStandinNone;
}

// Runs `body` and answers its result; any failure answers `failureCode`.
template <typename Body>
std::int32_t Guarded(std::int32_t failureCode, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return failureCode;
  }
}

// The exported name of a function whose C++ name differs from it (the names of the Sync Manager
// are also the names of the conduit's procedure variables, which the simulator's header declares).
// On Windows the module-definition file gives the exported name ("SyncOpenDB = Export_SyncOpenDB").
#if defined(_WIN32)
#define KVR_EXPORTED_AS(name)
#else
#define KVR_EXPORTED_AS(name) __asm__(#name)
#endif

// An exported name that nothing of the conduit calls: the Parts give no signature for it, so it
// takes no arguments in the C convention (the caller removes whatever it passed) and answers the
// library's error code for an operation it does not offer. Its C++ name is Uncalled_NAME.
#define KVR_STANDIN_UNCALLED(name, code)                                                \
  extern "C" KVR_EXPORT std::int32_t KVR_CDECL Uncalled_##name() KVR_EXPORTED_AS(name); \
  extern "C" KVR_EXPORT std::int32_t KVR_CDECL Uncalled_##name() {                      \
    return (code);                                                                      \
  }
