#include "os/Http.h"

#include <algorithm>
#include <new>
#include <vector>

#include "os/HttpTransfer.h"
#include "os/SystemError.h"
#include "os/win32/WindowsSupport.h"

namespace os {

namespace {

// The last error of the HTTP functions. A wait for data that ran out, reported by them or by
// the socket beneath, is the stall time-out's or the total time's.
[[noreturn]] void RaiseLastError(const HttpUrl& url, const HttpGetOptions& options,
                                 const HttpDeadline& deadline) {
  DWORD code = GetLastError();
  if (code == ERROR_WINHTTP_TIMEOUT || code == WSAETIMEDOUT) {
    if (deadline.Passed()) RaiseTimedOut(url, options.totalTimeout);
    RaiseStalled(url, options.stallTimeout);
  }
  throw EHttpError(SystemErrorText(static_cast<int>(code)));
}

// A text header of the reply, empty when the reply has none.
std::string QueryText(HINTERNET request, DWORD info) {
  wchar_t buffer[512] = {};
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, buffer, &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  return Narrow(std::wstring_view(buffer, size / sizeof(wchar_t)));
}

bool QueryNumber(HINTERNET request, DWORD info, DWORD& value) {
  DWORD size = sizeof value;
  return WinHttpQueryHeaders(request, info | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &value, &size,
                             WINHTTP_NO_HEADER_INDEX) != FALSE;
}

void SetNumberOption(HINTERNET handle, DWORD option, DWORD value) {
  WinHttpSetOption(handle, option, &value, sizeof value);
}

}  // namespace

std::string HttpGet(const std::string& url, const HttpGetOptions& options) {
  HttpUrl parsed = ParseHttpUrl(url);
  HttpDeadline deadline(options);
  auto nextWait = [&deadline] {
    return static_cast<int>(std::min<std::int64_t>(deadline.NextWait().count(), 0x7FFFFFFF));
  };
  auto fail = [&] { RaiseLastError(parsed, options, deadline); };

  // A direct connection: no proxy of the system's settings. The system's HTTP client keeps no
  // cache; every download has a connection of its own, closed when it ends.
  HttpHandle session(WinHttpOpen(Wide(options.userAgent).c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                 WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (session.Get() == nullptr) fail();
  // Resolving the name, connecting, sending and every wait for data fail after the stall time,
  // or sooner when the total time runs out first.
  int wait = nextWait();
  if (!WinHttpSetTimeouts(session.Get(), wait, wait, wait, wait)) fail();

  // The system's functions take an IPv6 address without its brackets.
  std::string host = parsed.host;
  if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  HttpHandle connection(WinHttpConnect(session.Get(), Wide(host).c_str(), parsed.port, 0));
  if (connection.Get() == nullptr) fail();

  HttpHandle request(WinHttpOpenRequest(connection.Get(), L"GET", Wide(parsed.target).c_str(),
                                        L"HTTP/1.1", WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
  if (request.Get() == nullptr) fail();
  SetNumberOption(request.Get(), WINHTTP_OPTION_REDIRECT_POLICY,
                  WINHTTP_OPTION_REDIRECT_POLICY_NEVER);
  SetNumberOption(request.Get(), WINHTTP_OPTION_DISABLE_FEATURE,
                  WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE);
  SetNumberOption(request.Get(), WINHTTP_OPTION_AUTOLOGON_POLICY,
                  WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH);

  // The whole head of the reply must come within the stall time, or what is left of the total.
  SetNumberOption(request.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                  static_cast<DWORD>(nextWait()));

  std::wstring headers = Wide("Accept: " + options.accept);
  if (!WinHttpSendRequest(request.Get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    fail();
  }
  if (!WinHttpReceiveResponse(request.Get(), nullptr)) fail();
  if (deadline.Passed()) RaiseTimedOut(parsed, options.totalTimeout);

  DWORD status = 0;
  if (!QueryNumber(request.Get(), WINHTTP_QUERY_STATUS_CODE, status)) fail();
  if (status < 200 || status > 299) {
    std::string line = QueryText(request.Get(), WINHTTP_QUERY_VERSION);
    if (line.empty()) line = "HTTP";
    line += Format(" %d", {status});
    std::string reason = QueryText(request.Get(), WINHTTP_QUERY_STATUS_TEXT);
    if (!reason.empty()) line += " " + reason;
    throw EHttpError(line);
  }

  // The announced length, which a transfer coding overrides. A reply of status 204 has no
  // body, whatever length it announces.
  HttpBody body(options.maxBytes);
  std::uint64_t length = 0;
  bool announced = false;
  try {
    if (status != 204 && QueryText(request.Get(), WINHTTP_QUERY_TRANSFER_ENCODING).empty()) {
      std::string text = QueryText(request.Get(), WINHTTP_QUERY_CONTENT_LENGTH);
      if (!text.empty()) {
        if (!ParseContentLength(text, length)) RaiseBadLength(parsed);
        announced = true;
        if (!body.Announce(length)) RaiseTooLarge(parsed, options.maxBytes);
      }
    }
    // Large reads: under Wine every read is a round trip through the system's client.
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
      // The system's client reads on past the announced length when the server sends more.
      auto wanted = static_cast<DWORD>(buffer.size());
      if (announced) {
        wanted = static_cast<DWORD>(std::min<std::uint64_t>(wanted, length - body.Size()));
      }
      if (wanted == 0) break;
      if (deadline.Passed()) RaiseTimedOut(parsed, options.totalTimeout);
      // A read waits until the whole buffer is filled, so each read takes only the bytes that
      // have come: the limits are checked between any two of them.
      SetNumberOption(request.Get(), WINHTTP_OPTION_RECEIVE_TIMEOUT,
                      static_cast<DWORD>(nextWait()));
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request.Get(), &available)) fail();
      if (available == 0) break;
      DWORD count = 0;
      if (!WinHttpReadData(request.Get(), buffer.data(), std::min(wanted, available), &count))
        fail();
      if (count == 0) break;
      if (!body.Append(buffer.data(), count)) RaiseTooLarge(parsed, options.maxBytes);
    }
  } catch (const std::bad_alloc&) {
    throw EHttpError(SystemErrorText(ERROR_NOT_ENOUGH_MEMORY));
  }
  // The end of the data comes also when the server closes the connection early.
  if (announced && body.Size() != length) RaiseCut(body.Size(), length);
  return body.Take();
}

}  // namespace os
