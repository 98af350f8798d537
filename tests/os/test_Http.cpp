/*
 * Runs the HTTP client against a local test server whose paths under /__test/ give prepared
 * replies, and checks the URL parser by itself. Tests about files put one on the server with
 * WriteServedFile and then fetch it; a second file of the same name plus ".fault" changes how the
 * server sends the first. Expected failures go through FailureOf, which turns the client's
 * exception into its message so that the exact text can be compared. WasRequested and Requests
 * look at the server's side, where a request that should not have been sent would show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "os/Http.h"
#include "tests/support/HttpTestServer.h"

using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

// The path must bring its own leading slash, since the two parts are joined as they are.
std::string Url(const std::string& path) {
  return http_test::BaseUrl() + path;
}

// A download that succeeds is itself recorded as a test failure, and the empty result then fails
// the caller's comparison too. Exceptions of other types are not caught here and end the test.
std::string FailureOf(const std::string& url, const os::HttpGetOptions& options = {}) {
  try {
    std::string body = os::HttpGet(url, options);
    ADD_FAILURE() << url << " gave a body of " << body.size() << " bytes";
  } catch (const os::EHttpError& e) {
    return e.Message();
  }
  return {};
}

// Whether the server received a GET of this path (as it stood in the request line).
bool WasRequested(const std::string& path) {
  // The whole request line is compared, so a path that was shortened, escaped or given a query
  // does not match.
  std::vector<std::string> requests = http_test::Requests();
  return std::find(requests.begin(), requests.end(), "GET " + path + " HTTP/1.1") != requests.end();
}

// The period of 251 does not divide the usual block sizes: byte 4096 is 80, not 0. A block that is
// lost, doubled or out of place therefore changes the bytes and not just the length.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace

TEST(ParseHttpUrl, SplitsPlainHttpUrls) {
  struct Case {
    const char* url;
    const char* host;
    std::uint16_t port;
    const char* target;
  };
  // A missing or empty port gives 80, and a missing path gives "/", also in front of a query.
  // Spaces, line ends and bytes above ASCII are percent-encoded, so "a b\xE9" becomes "a%20b%E9"
  // and the target stays on one line. Escapes already present are kept: %41 is neither decoded nor
  // turned into %2541. The fragment is dropped.
  const Case cases[] = {
      {"http://noticias.example/noticiasPalm/Estrut.txt", "noticias.example", 80,
       "/noticiasPalm/Estrut.txt"},
      {"HTTP://Host:8080", "Host", 8080, "/"},
      {"http://h:/p", "h", 80, "/p"},
      {"http://h?q=1", "h", 80, "/?q=1"},
      {"http://h/a b\xE9#fragment", "h", 80, "/a%20b%E9"},
      {"http://h/%41?x=%20", "h", 80, "/%41?x=%20"},
      {"http://h/base//Estrut.txt", "h", 80, "/base//Estrut.txt"},
      {"http://127.0.0.1:65535/x", "127.0.0.1", 65535, "/x"},
      {"http://[::1]:81/x", "[::1]", 81, "/x"},
      {"http://h/a\r\nX-Injected: 1", "h", 80, "/a%0D%0AX-Injected:%201"},
  };
  for (const Case& c : cases) {
    os::HttpUrl url = os::ParseHttpUrl(c.url);
    EXPECT_EQ(url.host, c.host) << c.url;
    EXPECT_EQ(url.port, c.port) << c.url;
    EXPECT_EQ(url.target, c.target) << c.url;
  }
}

TEST(ParseHttpUrl, RefusesWhatIsNotPlainHttp) {
  // Besides other schemes, these cover an empty host, user data before the host, a space in it, an
  // unclosed bracket, and ports just outside 1 to 65535 or with a letter in them.
  for (const char* url :
       {"https://h/", "ftp://h/x", "file:///etc/passwd", "garbage", "", "http:/h", "http://",
        "http:///x", "http://:80/", "http://h:0/", "http://h:65536/", "http://h:8x/",
        "http://user:pw@h/", "http://h h/", "http://[::1/", "http://[::1]x/"}) {
    EXPECT_THROW(os::ParseHttpUrl(url), os::EHttpError) << url;
  }
  // The loop above has already shown that this URL throws, so only the message is compared here.
  try {
    os::ParseHttpUrl("ftp://h/x");
  } catch (const os::EHttpError& e) {
    EXPECT_EQ(e.Message(), "Not an http URL: \"ftp://h/x\"");
  }
}

TEST(HttpGet, GivesTheBodyByteForByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(os::HttpGet(Url("/__test/bytes")), all);
  // The large body is sent once with a plain reply and once in chunks; the chunk framing must not
  // show up in the result.
  EXPECT_EQ(os::HttpGet(Url("/__test/large?size=3000000")), Pattern(3000000));
  EXPECT_EQ(os::HttpGet(Url("/__test/large?size=300000&chunked=1")), Pattern(300000));
  // A 204 reply has no body and still counts as success, so the result is empty and nothing is
  // thrown.
  EXPECT_EQ(os::HttpGet(Url("/__test/status/204")), "");
}

TEST(HttpGet, ServesTheFolderAsItIsNow) {
  // Texts of code page 1252 and every line end arrive unchanged; a changed file is fetched
  // again, never taken from a cache.
  http_test::WriteServedFile("http_test/Estrut.txt", "[Versao]\r\nData=Móvel\n\0end"s);
  // The s suffix keeps the zero byte and the "end" behind it; a plain literal would be cut at the
  // zero.
  EXPECT_EQ(os::HttpGet(Url("/http_test/Estrut.txt")), "[Versao]\r\nData=Móvel\n\0end"s);
  http_test::WriteServedFile("http_test/Estrut.txt", "[Versao]\r\nData=2\r\n");
  EXPECT_EQ(os::HttpGet(Url("/http_test/Estrut.txt")), "[Versao]\r\nData=2\r\n");
  // A base URL that ends in "/" asks for a path with a double slash, as it stands.
  EXPECT_EQ(FailureOf(http_test::BaseUrl() + "//http_test/none.txt"),
            "HTTP/1.1 404 File not found");
  // The 404 alone would also come back for a path with its slashes merged, so the request line is
  // checked as well.
  EXPECT_TRUE(WasRequested("//http_test/none.txt"));
}

TEST(HttpGet, SendsTheClientsHeaders) {
  std::string head = os::HttpGet(Url("/__test/echo"));
  // The body of this reply is the head of the request as the server received it.
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /__test/echo HTTP/1.1");
  // Searching with the line ends on both sides makes sure that the whole header line matches, not
  // a part of a longer one.
  EXPECT_NE(head.find("\r\nAccept: text/html, */*\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"),
            std::string::npos)
      << head;
  std::string host = "\r\nHost: 127.0.0.1:" + std::to_string(http_test::Port()) + "\r\n";
  EXPECT_NE(head.find(host), std::string::npos) << head;
  for (const char* absent : {"Cookie:", "Proxy", "Referer:", "Authorization:", "If-"}) {
    EXPECT_EQ(head.find(absent), std::string::npos) << absent << " in " << head;
  }
}

TEST(HttpGet, StatusOutside2xxFails) {
  EXPECT_EQ(FailureOf(Url("/__test/status/404")), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(FailureOf(Url("/__test/status/500")), "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(FailureOf(Url("/__test/status/403")), "HTTP/1.1 403 Forbidden");
}

TEST(HttpGet, RedirectIsNotFollowed) {
  std::string target = "/http_test/redirect-target.txt";
  http_test::WriteServedFile("http_test/redirect-target.txt", "not to be fetched");
  EXPECT_EQ(FailureOf(Url("/__test/redirect?to=" + target)), "HTTP/1.1 302 Found");
  // The failure message only shows that the 302 was reported; this shows that no second request
  // went out.
  EXPECT_FALSE(WasRequested(target));
}

TEST(HttpGet, DownloadWithoutProgressFailsAfterTheStallTime) {
  os::HttpGetOptions options;
  options.stallTimeout = 1500ms;
  std::string expected =
      "No data from 127.0.0.1:" + std::to_string(http_test::Port()) + " for 1500 ms";
  for (const char* path : {"/__test/stall", "/__test/stall-body"}) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(Url(path), options), expected) << path;
    // The setting holds, not the default of a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << path;
  }
}

TEST(HttpGet, DownloadPastItsTotalTimeFails) {
  // Bytes that keep coming, each well within the stall time, and a reply that never comes: the
  // total time ends both, also when it is shorter than the stall time.
  http_test::WriteServedFile("http_test/drip.txt", std::string(200, 'd'));
  // The body has to take longer than 1200 ms to arrive, yet without a pause of 20 s, or the other
  // limit's message would appear.
  http_test::WriteServedFile("http_test/drip.txt.fault", "drip 0.05\n");
  os::HttpGetOptions options;
  options.stallTimeout = 20s;
  options.totalTimeout = 1200ms;
  std::string expected = "The download from 127.0.0.1:" + std::to_string(http_test::Port()) +
                         " did not end within 1200 ms";
  for (const char* path : {"/http_test/drip.txt", "/__test/stall", "/__test/stall-body"}) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(Url(path), options), expected) << path;
    // 15 s lies below the stall time of 20 s, so the stall limit cannot be what ended the
    // download.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << path;
  }
  // A download that ends in time is not touched by the limit.
  options.totalTimeout = 30s;
  http_test::WriteServedFile("http_test/drip.txt.fault", "drip 0.01\n");
  http_test::WriteServedFile("http_test/drip.txt", "[1]\r\n");
  EXPECT_EQ(os::HttpGet(Url("/http_test/drip.txt"), options), "[1]\r\n");
}

TEST(HttpGet, BodyPastItsSizeLimitFails) {
  http_test::WriteServedFile("http_test/endless.txt", "x");
  http_test::WriteServedFile("http_test/endless.txt.fault", "endless\n");
  os::HttpGetOptions options;
  options.maxBytes = 100000;
  std::string expected = "The reply from 127.0.0.1:" + std::to_string(http_test::Port()) +
                         " is longer than 100000 bytes";
  // A body without a length, one announcing more than the limit, and a chunked one.
  for (const char* path : {"/http_test/endless.txt", "/__test/large?size=100001",
                           "/__test/large?size=300000&chunked=1"}) {
    EXPECT_EQ(FailureOf(Url(path), options), expected) << path;
  }
  // A body of exactly the limit is whole.
  EXPECT_EQ(os::HttpGet(Url("/__test/large?size=100000"), options), Pattern(100000));
  EXPECT_EQ(os::HttpGet(Url("/__test/large?size=100000&chunked=1"), options), Pattern(100000));
}

TEST(HttpGet, BodyShorterThanItsLengthFails) {
  http_test::WriteServedFile("http_test/cut.txt", "[Versao]\r\nData=1\r\n");
  http_test::WriteServedFile("http_test/cut.txt.fault", "cut 9\n");
  // "[Versao]" and "Data=1" with their line ends make 10 + 8 = 18 bytes, of which the server sends
  // 9.
  EXPECT_EQ(FailureOf(Url("/http_test/cut.txt")), "The connection closed after 9 of 18 bytes");
  EXPECT_EQ(FailureOf(Url("/__test/truncated")), "The connection closed after 10 of 1000 bytes");
}

TEST(HttpGet, BrokenOrRefusedConnectionFails) {
  EXPECT_FALSE(FailureOf(Url("/__test/truncated")).empty());
  std::string refused =
      FailureOf("http://127.0.0.1:" + std::to_string(http_test::RefusedPort()) + "/x");
  EXPECT_FALSE(refused.empty());
  // No reply came, so the message must not look like a status line.
  EXPECT_NE(refused.substr(0, 5), "HTTP/") << refused;
}

TEST(HttpGet, UrlThatIsNotPlainHttpFailsWithoutARequest) {
  // The first two URLs name the test server's own port, so a request sent in spite of the scheme
  // could reach it and raise this count.
  std::size_t before = http_test::Requests().size();
  std::string port = std::to_string(http_test::Port());
  for (std::string url : {"https://127.0.0.1:" + port + "/__test/bytes",
                          "ftp://127.0.0.1:" + port + "/__test/bytes", std::string("garbage")}) {
    EXPECT_EQ(FailureOf(url), "Not an http URL: \"" + url + "\"");
  }
  EXPECT_EQ(http_test::Requests().size(), before);
}
