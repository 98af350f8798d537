// What the two implementations of HttpGet share: the time limits of one download as it runs,
// the body as it arrives within its size limit, and the failures a download ends in.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "os/Http.h"

namespace os {

// The stall time-out and the total time of one download, counted from its start.
class HttpDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit HttpDeadline(const HttpGetOptions& options);

  // Whether the total time is over.
  bool Passed() const;
  // How long the next wait for data may last: the stall time-out, or what is left of the total
  // time when that is less; never below 1 ms.
  std::chrono::milliseconds NextWait() const;

 private:
  Clock::time_point end_;
  std::chrono::milliseconds stall_;
};

// The body of a reply as it arrives. It never holds more than the limit, and its buffer never
// grows past the limit either: a body of announced length takes exactly that, one of unknown
// length doubles up to the limit.
class HttpBody {
 public:
  explicit HttpBody(std::size_t limit) : limit_(limit) {}

  // Makes room for a body of the announced length; false when that length is beyond the limit.
  bool Announce(std::uint64_t length);
  // Appends the bytes; false, keeping nothing of them, when they would take the body past the
  // limit.
  bool Append(const char* data, std::size_t count);
  std::size_t Size() const { return bytes_.size(); }
  std::string Take() { return std::move(bytes_); }

 private:
  std::size_t limit_;
  std::string bytes_;
};

// A Content-Length value: decimal digits only, blanks around them allowed; false for anything
// else and for a value beyond 64 bits.
bool ParseContentLength(std::string_view text, std::uint64_t& length);

// The failures, each an EHttpError with its own message.
[[noreturn]] void RaiseStalled(const HttpUrl& url, std::chrono::milliseconds stallTimeout);
[[noreturn]] void RaiseTimedOut(const HttpUrl& url, std::chrono::milliseconds totalTimeout);
[[noreturn]] void RaiseTooLarge(const HttpUrl& url, std::size_t maxBytes);
// The connection closed before the body had the length its reply announced.
[[noreturn]] void RaiseCut(std::uint64_t received, std::uint64_t announced);
// The reply announced a length that is not a number.
[[noreturn]] void RaiseBadLength(const HttpUrl& url);

}  // namespace os
