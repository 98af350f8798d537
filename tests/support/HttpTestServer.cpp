/*
 * Gives tests access to a loopback HTTP server through files in a shared folder. An environment
 * variable names that folder, which holds the port numbers, the served files and the request log.
 * Nothing is cached, so each call sees the current state.
 */
#include "tests/support/HttpTestServer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace http_test {

namespace {

std::string ReadText(const std::string& path) {
  // Binary mode keeps line ends as they are on Windows.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int ReadNumber(const std::string& name) {
  return std::stoi(ReadText(StateFolder() + "/" + name));
}

}  // namespace

// Raises when the variable is unset or empty. In a Windows build an absolute path such as /tmp/x
// becomes Z:/tmp/x.
std::string StateFolder() {
  const char* folder = std::getenv("KVR_HTTP_SERVER_DIR");
  if (folder == nullptr || *folder == '\0') {
    throw std::runtime_error(
        "KVR_HTTP_SERVER_DIR is not set: run the HTTP tests through ctest, which starts the "
        "loopback server");
  }
  std::string path = folder;
#ifdef _WIN32
  // Under Wine the Linux root is the drive Z:.
  if (!path.empty() && path.front() == '/') path = "Z:" + path;
#endif
  return path;
}

int Port() {
  return ReadNumber("port");
}

int RefusedPort() {
  return ReadNumber("refused_port");
}

std::string BaseUrl() {
  return "http://127.0.0.1:" + std::to_string(Port());
}

std::string Root() {
  return StateFolder() + "/root";
}

void WriteServedFile(const std::string& relativePath, std::string_view content) {
  // Pass a relative path: an absolute one would replace the root.
  std::filesystem::path path = std::filesystem::path(Root()) / relativePath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Also catches a file that could not be opened.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> Requests() {
  std::istringstream lines(ReadText(StateFolder() + "/requests.log"));
  std::vector<std::string> requests;
  // One entry per log line, oldest first if the log is appended to.
  for (std::string line; std::getline(lines, line);) requests.push_back(line);
  return requests;
}

}  // namespace http_test
