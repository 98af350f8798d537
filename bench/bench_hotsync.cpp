// Whole HotSyncs of the news run against the loopback HTTP server: 2 topics of realistic items
// (a "Texto" of 1 to 2 KB), 50,000 items in all, on a handheld that holds the news of an earlier
// HotSync with another data stamp, so that every old record is deleted and every new one written.
//
//   bench_hotsync          times the HotSync beside the same with a quarter of the items (the
//                          growth) and beside its floor: the same bytes moved the cheapest way
//                          (the three files downloaded and saved, the old news database read
//                          with one read and the new one written with one write); it leaves the
//                          handheld's earlier state and the served files for the next mode
//   bench_hotsync memory   the peak memory of one such HotSync, in a process that has done
//                          nothing else, against the size of the two news files
//
// The server is the one of the tests (tests/support/http_server.py), started by scripts/bench.sh
// and found through KVR_HTTP_SERVER_DIR.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "bench/NewsFile.h"
#include "desktop/HandheldSimulator.h"
#include "news/DataModule.h"
#include "os/Files.h"
#include "os/Http.h"
#include "os/ProcessMemory.h"
#include "tests/support/FakeHotSyncLog.h"
#include "tests/support/HttpTestServer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kItems = 50000;

const char* const kDatabases[] = {"DBConfKvrnd", "DBNotKvrnd"};

// One size of the HotSync: its own site on the server and its own saved handheld state.
class Scenario {
 public:
  explicit Scenario(int items)
      : items_(items),
        name_("n" + std::to_string(items)),
        site_(http_test::BaseUrl() + "/" + name_),
        saved_(bench::WorkFolder() + "/hotsync/saved-" + name_) {}

  int Items() const { return items_; }

  // Serves the structure file and the two news files, and leaves the handheld state of a first
  // HotSync with the data stamp "A" in the saved folder; the structure file then names "B".
  void Prepare(const std::string& handheld) {
    for (int topic = 1; topic <= 2; ++topic) {
      const std::string folder = http_test::Root() + "/" + name_ + "/00" + std::to_string(topic);
      fs::create_directories(folder);
      bench::WriteNewsFile(folder + "/noticia.txt", items_ / 2, topic);
    }
    ServeStructure("A");
    ClearHandheld(handheld);
    SitePadrao = site_;
    RunHotSync();
    fs::create_directories(saved_);
    for (const char* database : kDatabases) {
      bench::CopyFile((fs::path(handheld) / DatabaseFileName(database)).string(),
                      (fs::path(saved_) / DatabaseFileName(database)).string());
    }
    std::ofstream(fs::path(saved_) / "site.txt") << site_ << "\n";
    ServeStructure("B");
  }

  // The saved state was made against this server: the handheld's configuration names its site.
  bool Prepared() const {
    std::ifstream site(fs::path(saved_) / "site.txt");
    std::string named;
    return std::getline(site, named) && named == site_ &&
           fs::exists(fs::path(saved_) / DatabaseFileName("DBNotKvrnd"));
  }

  // The handheld as the first HotSync left it.
  void Restore(const std::string& handheld) const {
    ClearHandheld(handheld);
    for (const char* database : kDatabases) {
      fs::copy_file(fs::path(saved_) / DatabaseFileName(database),
                    fs::path(handheld) / DatabaseFileName(database));
    }
  }

  // The two news files as served.
  std::uint64_t NewsBytes() const {
    std::uint64_t bytes = 0;
    for (int topic = 1; topic <= 2; ++topic) bytes += fs::file_size(NewsFile(topic));
    return bytes;
  }

  // The floor's work: the three downloads saved, the old news database read and the new one
  // written, each the cheapest way.
  void MoveTheBytes(const std::string& folder) const {
    os::WriteWholeFile(folder + "/Estrut.txt", os::HttpGet(site_ + "/Estrut.txt"));
    for (int topic = 1; topic <= 2; ++topic) {
      os::WriteWholeFile(folder + "/noticia.txt",
                         os::HttpGet(site_ + "/00" + std::to_string(topic) + "/noticia.txt"));
    }
    const bench::FileBytes news =
        bench::ReadWhole((fs::path(saved_) / DatabaseFileName("DBNotKvrnd")).string());
    bench::WriteWhole(folder + "/DBNotKvrnd.pdb", news.data.get(), news.size);
  }

  static void ClearHandheld(const std::string& handheld) {
    for (const char* database : kDatabases)
      fs::remove(fs::path(handheld) / DatabaseFileName(database));
  }

  // One HotSync; it must get through, replacing the news.
  static void RunHotSync() {
    static FakeHotSyncLog log;
    log.Clear();
    const std::int32_t result = OpenConduit(nullptr, nullptr);
    // A run that did not get through logs more than its start, title, end line and end entry.
    if (result != 0 || log.Entries().size() != 4) {
      std::string entries;
      for (const LogEntry& entry : log.Entries()) entries += "\n  " + entry.text;
      bench::Fail("the HotSync answered " + std::to_string(result) + "; HotSync log:" + entries);
    }
  }

 private:
  std::string NewsFile(int topic) const {
    return http_test::Root() + "/" + name_ + "/00" + std::to_string(topic) + "/noticia.txt";
  }

  void ServeStructure(const std::string& stamp) const {
    http_test::WriteServedFile(name_ + "/Estrut.txt",
                               "[Versao]\r\nPrograma=1\r\nData=" + stamp + "\r\nSite=" + site_ +
                                   "\r\nNumTopicos=2\r\n[Topicos]\r\n1=Cardiologia\r\n"
                                   "2=Nutrição\r\n");
  }

  int items_;
  std::string name_;
  std::string site_;
  std::string saved_;
};

// The number of records of a database file, from its header.
int RecordCount(const std::string& path) {
  const bench::FileBytes bytes = bench::ReadWhole(path);
  if (bytes.size < 78) bench::Fail(path + " is no database");
  return (static_cast<unsigned char>(bytes.data[76]) << 8) |
         static_cast<unsigned char>(bytes.data[77]);
}

void CheckNews(const std::string& handheld, int items) {
  const std::string news = (fs::path(handheld) / DatabaseFileName("DBNotKvrnd")).string();
  if (RecordCount(news) != items) bench::Fail("the handheld does not hold every news item");
}

int Time(const std::string& handheld) {
  Scenario full(kItems);
  Scenario quarter(kItems / 4);
  full.Prepare(handheld);
  quarter.Prepare(handheld);
  const std::string floorFolder = bench::WorkFolder() + "/hotsync/floor";
  fs::create_directories(floorFolder);

  auto hotSync = [&](const Scenario& scenario) {
    return bench::Work{[&] { scenario.Restore(handheld); }, [] { Scenario::RunHotSync(); }};
  };
  const std::vector<double> times = bench::ByTurns(
      5,
      {hotSync(full), hotSync(quarter), bench::Work{{}, [&] { full.MoveTheBytes(floorFolder); }}});
  CheckNews(handheld, quarter.Items());
  // The saved state stays for the memory mode; the handheld holds the full run's news.
  full.Restore(handheld);
  Scenario::RunHotSync();
  CheckNews(handheld, full.Items());

  const std::string what = "whole HotSync, 2 topics, 50,000 items (" +
                           bench::Megabytes(full.NewsBytes()) +
                           "), replacing as many; floor: the same bytes downloaded, saved, read "
                           "and written the cheapest way";
  const double ratio = times[0] / times[2];
  bench::Goal goal;
  if (bench::Target() == "linux") goal = {"at most 500 ms", times[0] <= 0.5};
  bench::Report("hotsync.time", what, bench::Milliseconds(times[0]), bench::Milliseconds(times[2]),
                ratio, goal);
  bench::Report("hotsync.growth",
                "whole HotSync, 50,000 items; floor: the same with 12,500 (linear growth: 4x)",
                bench::Milliseconds(times[0]), bench::Milliseconds(times[1]), times[0] / times[1],
                bench::AtMost(times[0] / times[1], 4.4));
  return 0;
}

int Memory(const std::string& handheld) {
  Scenario full(kItems);
  if (!full.Prepared()) {
    bench::Fail("run bench_hotsync without \"memory\" first, against the same server");
  }
  full.Restore(handheld);
  const os::ProcessMemory before = os::ProcessMemoryUse();
  Scenario::RunHotSync();
  const os::ProcessMemory after = os::ProcessMemoryUse();
  CheckNews(handheld, full.Items());

  const std::uint64_t used = after.peak - std::min(after.peak, before.current);
  const std::uint64_t files = full.NewsBytes();
  const double limit = 1.5 * static_cast<double>(files) + 32.0 * 1024 * 1024;
  const double ratio = static_cast<double>(used) / static_cast<double>(files);
  bench::Report(
      "hotsync.memory",
      "peak memory of that HotSync (working set above the process's before it); "
      "floor: the two news files",
      bench::Megabytes(used), bench::Megabytes(files), ratio,
      {"at most 1.5x + 32 MB (" + bench::Megabytes(static_cast<std::uint64_t>(limit)) + ")",
       static_cast<double>(used) <= limit});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::StartProgram();
  const std::string handheld = bench::WorkFolder() + "/hotsync/handheld";
  fs::create_directories(handheld);
  TSimulatedSyncManager sync(handheld);
  const auto dados = std::make_unique<TDados>(nullptr);
  if (argc > 1 && std::string(argv[1]) == "memory") return Memory(handheld);
  return Time(handheld);
}
