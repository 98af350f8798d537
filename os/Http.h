// One HTTP/1.1 GET of a plain http URL, as the desktop's HTTP client does it: any port the URL
// names (80 by default), no redirect followed, no proxy, no cache, no cookies, the body byte for
// byte. Every failure raises EHttpError: a URL that is not plain http (before any request), a
// host that cannot be found or reached, a broken connection (also a body shorter than the
// length its reply announced), a download that makes no progress for the stall time-out, one
// that runs past its total time or whose body grows past its size limit, and a final status
// outside 2xx.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "rtl/SysUtils.h"

namespace os {

// A failed download. The message is the reply's status line for a status outside 2xx
// ("HTTP/1.1 404 Not Found"), otherwise a short text of what failed, with the system's own
// text for a failed connection.
class EHttpError : public Exception {
 public:
  using Exception::Exception;
  ~EHttpError() override;
};

// The parts of a plain http URL that a request needs.
struct HttpUrl {
  std::string host;         // a name or an address; an IPv6 address keeps its brackets
  std::uint16_t port = 80;  // the URL's port, 80 when it names none
  std::string target;       // path and query as sent in the request line, "/" at least
};

// Splits "http://host[:port][/path][?query][#fragment]" (the scheme in any letter case). The
// fragment is not sent; bytes that cannot stand in a request line (blanks, control bytes, bytes
// above 126) are sent percent-encoded, everything else as it stands. A URL of another scheme or
// without a host, or with a port outside 1 to 65535, raises EHttpError.
HttpUrl ParseHttpUrl(const std::string& url);

// The request: the client's default headers and the limits of the download.
struct HttpGetOptions {
  std::string accept = "text/html, */*";
  std::string userAgent = "Mozilla/3.0 (compatible; Indy Library)";
  // A download that receives nothing for this long fails: no answer to the connection, no reply
  // to the request, or a body that stops coming.
  std::chrono::milliseconds stallTimeout = std::chrono::seconds(60);
  // A download that has not ended this long after it began fails, however steadily its bytes
  // come.
  std::chrono::milliseconds totalTimeout = std::chrono::minutes(10);
  // A body longer than this fails: at once when the reply announces such a length, otherwise
  // when the bytes received pass it. The body never takes much more memory than this.
  std::size_t maxBytes = std::size_t{64} * 1024 * 1024;
};

// The body of the reply to one GET of `url`.
std::string HttpGet(const std::string& url, const HttpGetOptions& options = {});

}  // namespace os
