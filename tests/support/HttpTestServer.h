// The loopback HTTP server that ctest starts for the tests (tests/support/http_server.py, made
// a fixture by tests/support/http_server.cmake). It serves the folder Root() at BaseUrl();
// a test writes the files it wants served there, and may change them between downloads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace http_test {

// The server's state folder (KVR_HTTP_SERVER_DIR), as a path of this target. Raises
// std::runtime_error when the variable is not set, that is when the test was not run by ctest.
std::string StateFolder();

// The port it listens on, and a port on which a connection is refused.
int Port();
int RefusedPort();

// "http://127.0.0.1:PORT".
std::string BaseUrl();

// The folder served at "/", and writing a file below it (folders are created as needed).
std::string Root();
void WriteServedFile(const std::string& relativePath, std::string_view content);

// The request lines received so far, oldest first ("GET /x HTTP/1.1").
std::vector<std::string> Requests();

}  // namespace http_test
