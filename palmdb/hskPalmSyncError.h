// Palm result codes and the exception of a failed Palm desktop library call.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/SysUtils.h"

// A failed call: the result code as the library returned it, and the message
// "Error %d :%s" with the code and its text (empty for a code that has none).
class EPalmSyncError : public Exception {
 public:
  explicit EPalmSyncError(std::int32_t code);
  ~EPalmSyncError() override;

  std::int32_t ErrorCode() const noexcept { return errorCode_; }

 private:
  std::int32_t errorCode_;
};

// Raises EPalmSyncError for the code, whatever it is (0 included).
[[noreturn]] void RaiseSyncError(std::int32_t code);

// Returns for 0 and raises EPalmSyncError for every other code.
void CheckSyncError(std::int32_t code);

// Sets `text` to the code's text when the code has one; otherwise leaves it as it is.
void SyncErrorText(std::int32_t code, std::string& text);
