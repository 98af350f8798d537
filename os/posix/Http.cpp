#include "os/Http.h"

#include <errno.h>

#include <algorithm>
#include <exception>
#include <new>

#include "os/HttpTransfer.h"
#include "os/SystemError.h"
#include "os/posix/PosixSupport.h"

namespace os {

namespace {

using Clock = std::chrono::steady_clock;

// libcurl's process-wide state, set up on the first download and released when the library
// holding this code is unloaded.
class CurlLibrary {
 public:
  CurlLibrary() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlLibrary() {
    if (ok_) curl_global_cleanup();
  }
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

// What the callbacks gather while the transfer runs. No exception may cross libcurl's frames:
// a failure inside a callback is kept here and the callback stops the transfer.
struct Transfer {
  Transfer(CURL* handle, const HttpGetOptions& options)
      : easy(handle),
        body(options.maxBytes),
        deadline(options),
        stallTimeout(options.stallTimeout) {}

  CURL* easy;
  HttpBody body;
  HttpDeadline deadline;
  std::chrono::milliseconds stallTimeout;
  std::string statusLine;
  std::exception_ptr failure;
  Clock::time_point lastProgress = Clock::now();
  curl_off_t lastUploaded = 0;
  bool bodyStarted = false;
  bool refused = false;  // the final reply's status is outside 2xx: its body is not wanted
  bool stalled = false;
  bool timedOut = false;
  bool tooLarge = false;
};

// The first bytes of the body: the headers are in. A body of a refused reply is not read; a
// body of announced length gets its room at once, or fails at once when it is too long.
bool StartBody(Transfer& transfer) {
  transfer.bodyStarted = true;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    transfer.refused = true;
    return false;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0 && !transfer.body.Announce(static_cast<std::uint64_t>(length))) {
    transfer.tooLarge = true;
    return false;
  }
  return true;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t length = size * count;
  try {
    if (!transfer->bodyStarted && !StartBody(*transfer)) return CURL_WRITEFUNC_ERROR;
    if (!transfer->body.Append(data, length)) {
      transfer->tooLarge = true;
      return CURL_WRITEFUNC_ERROR;
    }
  } catch (...) {
    transfer->failure = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->lastProgress = Clock::now();
  return length;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t length = size * count;
  std::string_view line(data, length);
  transfer->lastProgress = Clock::now();
  // Every reply begins with its status line; the last one seen is the final reply's.
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
      line.remove_suffix(1);
    }
    try {
      transfer->statusLine.assign(line);
    } catch (...) {
      transfer->failure = std::current_exception();
      return 0;
    }
  }
  return length;
}

int OnProgress(void* user, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
               curl_off_t ulnow) {
  auto* transfer = static_cast<Transfer*>(user);
  Clock::time_point now = Clock::now();
  if (ulnow != transfer->lastUploaded) {
    transfer->lastUploaded = ulnow;
    transfer->lastProgress = now;
  }
  if (transfer->deadline.Passed()) {
    transfer->timedOut = true;
    return 1;
  }
  if (now - transfer->lastProgress >= transfer->stallTimeout) {
    transfer->stalled = true;
    return 1;
  }
  return 0;
}

long Milliseconds(std::chrono::milliseconds duration) {
  return static_cast<long>(std::clamp<std::int64_t>(duration.count(), 1, 0x7FFFFFFF));
}

// Whether a time-out of libcurl's own is the total time's. Behind the progress callback libcurl
// watches the shorter of the stall time and the total time while it connects, and the total
// time alone once the request is sent. Its clock rounds otherwise than HttpDeadline's, so the
// total time may run out in libcurl a moment before the deadline passes: the phase tells.
bool CurlTimedOutInTotal(CURL* easy, const HttpGetOptions& options) {
  long requestSize = 0;
  curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
  return requestSize > 0 || options.totalTimeout <= options.stallTimeout;
}

[[noreturn]] void RaiseNoClient() {
  throw EHttpError("The HTTP client cannot be initialised");
}

template <typename T>
void Set(CURL* easy, CURLoption option, T value) {
  if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
    throw EHttpError(Format("The HTTP client refused option %d", {static_cast<int>(option)}));
  }
}

}  // namespace

std::string HttpGet(const std::string& url, const HttpGetOptions& options) {
  HttpUrl parsed = ParseHttpUrl(url);
  static CurlLibrary library;
  if (!library.Ok()) RaiseNoClient();

  // The header list outlives the easy handle that points to it.
  CurlList headers;
  CurlEasy handle(curl_easy_init());
  if (!handle.Valid()) RaiseNoClient();
  CURL* easy = handle.Get();

  Transfer transfer(easy, options);
  char errorText[CURL_ERROR_SIZE] = {};
  std::string request = Format("http://%s:%d%s", {parsed.host, parsed.port, parsed.target});
  std::string accept = "Accept: " + options.accept;
  headers.Reset(curl_slist_append(nullptr, accept.c_str()));
  if (!headers.Valid()) RaiseNoClient();

  Set(easy, CURLOPT_ERRORBUFFER, errorText);
  Set(easy, CURLOPT_URL, request.c_str());
  Set(easy, CURLOPT_PROTOCOLS_STR, "http");
  Set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  Set(easy, CURLOPT_FOLLOWLOCATION, 0L);
  Set(easy, CURLOPT_PATH_AS_IS, 1L);
  Set(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  Set(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
  Set(easy, CURLOPT_HTTPHEADER, headers.Get());
  // No proxy from the environment, no signals (the caller's thread is the host's).
  Set(easy, CURLOPT_PROXY, "");
  Set(easy, CURLOPT_NOSIGNAL, 1L);
  // The progress callback watches both limits; libcurl's own time-outs stand behind it.
  Set(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.stallTimeout));
  Set(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options.totalTimeout));
  Set(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  Set(easy, CURLOPT_WRITEDATA, &transfer);
  Set(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  Set(easy, CURLOPT_HEADERDATA, &transfer);
  Set(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  Set(easy, CURLOPT_XFERINFODATA, &transfer);
  Set(easy, CURLOPT_NOPROGRESS, 0L);

  CURLcode result = curl_easy_perform(easy);
  if (transfer.failure) {
    try {
      std::rethrow_exception(transfer.failure);
    } catch (const std::bad_alloc&) {
      throw EHttpError(SystemErrorText(ENOMEM));
    }
  }
  if (transfer.tooLarge) RaiseTooLarge(parsed, options.maxBytes);
  if (transfer.timedOut || (result == CURLE_OPERATION_TIMEDOUT &&
                            (transfer.deadline.Passed() || CurlTimedOutInTotal(easy, options)))) {
    RaiseTimedOut(parsed, options.totalTimeout);
  }
  if (transfer.stalled || result == CURLE_OPERATION_TIMEDOUT) {
    RaiseStalled(parsed, options.stallTimeout);
  }
  if (result != CURLE_OK && !transfer.refused) {
    curl_off_t announced = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (result == CURLE_PARTIAL_FILE && announced >= 0) {
      RaiseCut(transfer.body.Size(), static_cast<std::uint64_t>(announced));
    }
    long osError = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
    if (result == CURLE_COULDNT_CONNECT && osError != 0) {
      throw EHttpError(SystemErrorText(static_cast<int>(osError)));
    }
    throw EHttpError(errorText[0] != '\0' ? errorText : curl_easy_strerror(result));
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    throw EHttpError(transfer.statusLine.empty() ? Format("HTTP status %d", {status})
                                                 : transfer.statusLine);
  }
  return transfer.body.Take();
}

}  // namespace os
