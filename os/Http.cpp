/*
 * Holds the parts of an HTTP download that do not touch the network: splitting the URL, reckoning
 * the time left, gathering the body under a byte limit and wording the errors. ParseHttpUrl raises
 * EHttpError itself, while HttpBody and ParseContentLength answer false and leave the raising to
 * their caller. Announce merely reserves room and Append checks the limit by itself, so a body
 * without an announced length is bounded too.
 */
#include "os/Http.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "os/HttpTransfer.h"
#include "os/Locale.h"

namespace os {

EHttpError::~EHttpError() = default;

// The end is fixed here, so the total time runs from construction; the stall time applies afresh
// to each wait.
HttpDeadline::HttpDeadline(const HttpGetOptions& options)
    // Beyond a year a time limit means nothing more; the clock's range ends far after it.
    : end_(Clock::now() +
           std::min<std::chrono::milliseconds>(options.totalTimeout, std::chrono::hours(24 * 366))),
      stall_(options.stallTimeout) {}

bool HttpDeadline::Passed() const {
  return Clock::now() >= end_;
}

std::chrono::milliseconds HttpDeadline::NextWait() const {
  // Rounded up, so that a rest of 0.4 ms does not become a wait of 0. With 250 ms left and a stall
  // time of 1000 the wait is 250; past the end it is still 1, so only Passed tells that the time
  // is over.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now());
  return std::max(std::min(left, stall_), std::chrono::milliseconds(1));
}

bool HttpBody::Announce(std::uint64_t length) {
  // Refused before anything is reserved, so an announced length alone cannot claim more memory
  // than the limit.
  if (length > limit_) return false;
  bytes_.reserve(static_cast<std::size_t>(length));
  return true;
}

bool HttpBody::Append(const char* data, std::size_t count) {
  std::size_t size = bytes_.size();
  // Compares with the room left, because `size + count` could overflow. With a limit of 100 and 90
  // bytes held, 10 more fit and 11 are refused, leaving the body as it was.
  if (count > limit_ - std::min(size, limit_)) return false;
  if (size + count > bytes_.capacity()) {
    // A new buffer of twice the size, but not past the limit: the string's own growth might
    // round a request up beyond it.
    std::size_t capacity = bytes_.capacity() > limit_ / 2 ? limit_ : 2 * bytes_.capacity();
    std::string grown;
    grown.reserve(std::max(capacity, size + count));
    grown.append(bytes_);
    bytes_.swap(grown);
  }
  bytes_.append(data, count);
  return true;
}

// Takes digits alone between blanks and tabs: a sign, an inner blank or an empty text gives false,
// and `length` is then left unchanged.
bool ParseContentLength(std::string_view text, std::uint64_t& length) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before it happens. At 1844674407370955161 a further digit 5 still gives
    // the largest 64-bit value, while a 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  length = value;
  return true;
}

void RaiseStalled(const HttpUrl& url, std::chrono::milliseconds stallTimeout) {
  throw EHttpError(Format("No data from %s:%d for %d ms",
                          {url.host, url.port, static_cast<std::int64_t>(stallTimeout.count())}));
}

void RaiseTimedOut(const HttpUrl& url, std::chrono::milliseconds totalTimeout) {
  throw EHttpError(Format("The download from %s:%d did not end within %d ms",
                          {url.host, url.port, static_cast<std::int64_t>(totalTimeout.count())}));
}

void RaiseTooLarge(const HttpUrl& url, std::size_t maxBytes) {
  throw EHttpError(
      Format("The reply from %s:%d is longer than %d bytes", {url.host, url.port, maxBytes}));
}

void RaiseCut(std::uint64_t received, std::uint64_t announced) {
  throw EHttpError(Format("The connection closed after %d of %d bytes", {received, announced}));
}

void RaiseBadLength(const HttpUrl& url) {
  throw EHttpError(Format("The reply from %s:%d announces no valid length", {url.host, url.port}));
}

namespace {

// Inside brackets only hexadecimal digits, colons and points pass. Outside, "@" is not accepted,
// so a URL with a user name is refused.
bool IsHostByte(char c, bool bracketed) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return true;
  if (bracketed) return c == ':' || c == '.';
  return (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '.' || c == '-' || c == '_';
}

[[noreturn]] void Refuse(std::string_view what, const std::string& url) {
  throw EHttpError(Format("%s: \"%s\"", {what, url}));
}

}  // namespace

HttpUrl ParseHttpUrl(const std::string& url) {
  constexpr std::string_view kScheme = "http://";
  if (url.size() < kScheme.size() || !AnsiSameText(url.substr(0, kScheme.size()), kScheme)) {
    Refuse("Not an http URL", url);
  }
  std::string_view rest = std::string_view(url).substr(kScheme.size());
  std::size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail =
      authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

  HttpUrl parsed;
  std::string_view portText;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    // An address in brackets has colons of its own, so the port is looked for only after the "]".
    // "[::1]:8080" gives the host "[::1]", brackets kept, and the port text "8080".
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) Refuse("Invalid host in URL", url);
    parsed.host = std::string(authority.substr(0, close + 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') Refuse("Invalid host in URL", url);
      hasPort = true;
      portText = after.substr(1);
    }
    for (char c : authority.substr(1, close - 1)) {
      if (!IsHostByte(c, true)) Refuse("Invalid host in URL", url);
    }
  } else {
    // The first colon ends the host; a second one lands in the port text and is refused there as
    // no digit.
    std::size_t colon = authority.find(':');
    parsed.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      hasPort = true;
      portText = authority.substr(colon + 1);
    }
    for (char c : parsed.host) {
      if (!IsHostByte(c, false)) Refuse("Invalid host in URL", url);
    }
  }
  if (parsed.host.empty() || parsed.host == "[]") Refuse("No host in URL", url);
  // An empty port stands for the default one.
  if (hasPort && !portText.empty()) {
    std::uint32_t port = 0;
    for (char c : portText) {
      if (c < '0' || c > '9') Refuse("Invalid port in URL", url);
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      // Checked after every digit, so the number never passes 655359 and cannot overflow, however
      // long the text. Leading zeros are harmless: "0080" is 80.
      if (port > 65535) Refuse("Invalid port in URL", url);
    }
    if (port == 0) Refuse("Invalid port in URL", url);
    parsed.port = static_cast<std::uint16_t>(port);
  }

  // The fragment is cut off and does not become part of the target.
  std::string_view pathAndQuery = tail.substr(0, tail.find('#'));
  std::string& target = parsed.target;
  target.reserve(pathAndQuery.size() + 1);
  // The target must begin with a slash: an empty path becomes "/", and "?q=1" becomes "/?q=1".
  if (pathAndQuery.empty() || pathAndQuery.front() != '/') target.push_back('/');
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : pathAndQuery) {
    auto byte = static_cast<unsigned char>(c);
    // Blanks, control bytes and bytes outside ASCII are escaped: a space becomes "%20", the byte
    // 0xE9 "%E9". A "%" passes unchanged, so escapes already in the URL are not escaped twice.
    if (byte <= 0x20 || byte >= 0x7F) {
      target.push_back('%');
      target.push_back(kHex[byte >> 4]);
      target.push_back(kHex[byte & 0x0F]);
    } else {
      target.push_back(c);
    }
  }
  return parsed;
}

}  // namespace os
