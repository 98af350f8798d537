#include "os/Http.h"

#include <curl/curl.h>
#include <errno.h>

#include <exception>
#include <new>

#include "os/SystemError.h"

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

// Frees an easy handle and its header list when the download ends.
struct CurlHandles {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  ~CurlHandles() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }
};

// What the callbacks gather while the transfer runs. No exception may cross libcurl's frames:
// a failure inside a callback is kept here and the callback stops the transfer.
struct Transfer {
  std::string body;
  std::string statusLine;
  std::exception_ptr failure;
  Clock::time_point lastProgress = Clock::now();
  curl_off_t lastUploaded = 0;
  std::chrono::milliseconds stallTimeout{};
  bool stalled = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t length = size * count;
  try {
    transfer->body.append(data, length);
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
  if (now - transfer->lastProgress >= transfer->stallTimeout) {
    transfer->stalled = true;
    return 1;
  }
  return 0;
}

[[noreturn]] void RaiseStalled(const HttpUrl& url, std::chrono::milliseconds timeout) {
  throw EHttpError(Format("No data from %s:%d for %d ms",
                          {url.host, url.port, static_cast<std::int64_t>(timeout.count())}));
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
  if (!library.Ok()) throw EHttpError("The HTTP client cannot be initialised");

  CurlHandles handles;
  handles.easy = curl_easy_init();
  if (handles.easy == nullptr) throw EHttpError("The HTTP client cannot be initialised");
  CURL* easy = handles.easy;

  Transfer transfer;
  transfer.stallTimeout = options.stallTimeout;
  char errorText[CURL_ERROR_SIZE] = {};
  std::string request = Format("http://%s:%d%s", {parsed.host, parsed.port, parsed.target});
  std::string accept = "Accept: " + options.accept;
  handles.headers = curl_slist_append(nullptr, accept.c_str());
  if (handles.headers == nullptr) throw EHttpError("The HTTP client cannot be initialised");

  Set(easy, CURLOPT_ERRORBUFFER, errorText);
  Set(easy, CURLOPT_URL, request.c_str());
  Set(easy, CURLOPT_PROTOCOLS_STR, "http");
  Set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  Set(easy, CURLOPT_FOLLOWLOCATION, 0L);
  Set(easy, CURLOPT_PATH_AS_IS, 1L);
  Set(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  Set(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
  Set(easy, CURLOPT_HTTPHEADER, handles.headers);
  // No proxy from the environment, no signals (the caller's thread is the host's).
  Set(easy, CURLOPT_PROXY, "");
  Set(easy, CURLOPT_NOSIGNAL, 1L);
  Set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.stallTimeout.count()));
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
  if (transfer.stalled || result == CURLE_OPERATION_TIMEDOUT) {
    RaiseStalled(parsed, options.stallTimeout);
  }
  if (result != CURLE_OK) {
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
  return std::move(transfer.body);
}

}  // namespace os
