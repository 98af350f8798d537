#include "os/Http.h"

#include <string_view>

namespace os {

EHttpError::~EHttpError() = default;

namespace {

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
      if (port > 65535) Refuse("Invalid port in URL", url);
    }
    if (port == 0) Refuse("Invalid port in URL", url);
    parsed.port = static_cast<std::uint16_t>(port);
  }

  std::string_view pathAndQuery = tail.substr(0, tail.find('#'));
  std::string& target = parsed.target;
  target.reserve(pathAndQuery.size() + 1);
  if (pathAndQuery.empty() || pathAndQuery.front() != '/') target.push_back('/');
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : pathAndQuery) {
    auto byte = static_cast<unsigned char>(c);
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
