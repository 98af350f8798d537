/*
 * Gives each test its own folder on the HTTP server, named after the running test, and reads back
 * what a HotSync left on the handheld. Files and faults are written below prefix_, and the request
 * log is filtered by it. Database contents pass from file bytes through ReadPdb to RecordTexts,
 * read afresh on each call.
 */
#include "tests/news/NewsHotSyncTest.h"

#include <filesystem>
#include <span>

#include "os/Files.h"
#include "tests/support/HttpTestServer.h"

namespace {

std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "-" + info->name();
}

}  // namespace

// Each zero byte ends a text, so {'a', 0, 0} gives "a" and "". An empty record gives no texts.
std::vector<std::string> RecordTexts(const TPdbBytes& bytes) {
  std::vector<std::string> texts(1);
  for (std::uint8_t byte : bytes) {
    if (byte == 0) {
      texts.emplace_back();
    } else {
      texts.back() += static_cast<char>(byte);
    }
  }
  EXPECT_TRUE(texts.back().empty()) << "bytes after the last zero byte";
  texts.pop_back();
  return texts;
}

// site_ is built from prefix_, so prefix_ must stay declared first in the class.
NewsHotSyncTest::NewsHotSyncTest()
    : prefix_(TestName()), site_(http_test::BaseUrl() + "/" + prefix_) {}

void NewsHotSyncTest::Serve(const std::string& path, std::string_view content) const {
  http_test::WriteServedFile(prefix_ + "/" + path, content);
}

void NewsHotSyncTest::SetFault(const std::string& path, const std::string& fault) const {
  Serve(path + ".fault", fault + "\n");
}

void NewsHotSyncTest::ClearFault(const std::string& path) const {
  std::filesystem::remove(std::filesystem::path(http_test::Root()) / prefix_ / (path + ".fault"));
}

void NewsHotSyncTest::ClearFaults() const {
  const std::filesystem::path folder = std::filesystem::path(http_test::Root()) / prefix_;
  // A test that has served nothing has no folder, and the iterator would throw on it.
  if (!std::filesystem::exists(folder)) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".fault") std::filesystem::remove(entry.path());
  }
}

std::vector<std::string> NewsHotSyncTest::Requested() const {
  std::vector<std::string> paths;
  const std::string start = "GET /" + prefix_;
  for (const std::string& line : http_test::Requests()) {
    if (line.rfind(start, 0) == 0) {
      std::string path = line.substr(start.size());
      // "GET /S-T/a.txt HTTP/1.1" with prefix "S-T" becomes "/a.txt".
      paths.push_back(path.substr(0, path.find(' ')));
    }
  }
  return paths;
}

std::string NewsHotSyncTest::DatabaseFile(const std::string& name) const {
  return handheld_.File(DatabaseFileName(name));
}

std::string NewsHotSyncTest::DatabaseBytes(const std::string& name) const {
  return os::ReadWholeFile(DatabaseFile(name));
}

TPdbDatabase NewsHotSyncTest::Database(const std::string& name) const {
  const std::string bytes = DatabaseBytes(name);
  return ReadPdb(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Rows NewsHotSyncTest::Records(const std::string& name) const {
  Rows rows;
  // The temporary database outlives the loop only because Records is a data member, not a
  // function's result.
  for (const TPdbRecord& record : Database(name).Records) rows.push_back(RecordTexts(record.Bytes));
  return rows;
}
