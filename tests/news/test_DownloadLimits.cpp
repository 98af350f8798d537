// Whole HotSyncs, in-process, against the handheld simulator and the loopback HTTP server, whose
// downloads break a limit: a server that drips its bytes past the total time, an endless body
// past the size limit, a body shorter than the length it announces. The handheld keeps what it
// had, and the next good HotSync brings every news item.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conduit/hskPalmComp.h"
#include "news/DataModule.h"
#include "tests/news/NewsHotSyncTest.h"

using namespace std::chrono_literals;

namespace {

std::string Structure(const std::string& stamp, const std::string& site) {
  return "[Versao]\r\nPrograma=3\r\nData=" + stamp + "\r\nSite=" + site +
         "\r\nNumTopicos=2\r\n\r\n[Topicos]\r\n1=Cardiologia\r\n2=Pediatria\r\n";
}

// A news file of `count` items whose titles begin with `title`.
std::string News(const std::string& title, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(i);
    text += "[" + n + "]\r\nData=0" + n + "/02/2007\r\nTitulo=" + title + " " + n +
            "\r\nTexto=Texto " + n + "\r\nBibliog=Rev. " + n + "\r\n";
  }
  return text;
}

Rows NewsRows(const std::string& title1, int count1, const std::string& title2, int count2) {
  Rows rows;
  for (int i = 1; i <= count1; ++i) {
    std::string n = std::to_string(i);
    rows.push_back(
        {"0" + n + "/02/2007", "Cardiologia", "", title1 + " " + n, "Texto " + n, "Rev. " + n});
  }
  for (int i = 1; i <= count2; ++i) {
    std::string n = std::to_string(i);
    rows.push_back(
        {"0" + n + "/02/2007", "Pediatria", "", title2 + " " + n, "Texto " + n, "Rev. " + n});
  }
  return rows;
}

std::vector<LogEntry> Logged(const std::vector<const char*>& lines) {
  std::vector<LogEntry> entries{{"", 19, 0}, {kStart, -1, 0}};
  for (const char* line : lines) entries.push_back({line, -1, 0});
  entries.push_back({kFinished, -1, 0});
  entries.push_back({"KavorandaVuzoz", 20, 0});
  return entries;
}

class DownloadLimitsTest : public NewsHotSyncTest {
 protected:
  void SetUp() override {
    SitePadrao = site_;
    // Limits that a test breaks within a second or two; good downloads stay far within them.
    TempoLimiteDownload = 5s;
    TempoTotalDownload = 1500ms;
    TamanhoMaximoDownload = 200000;
    dados_ = std::make_unique<TDados>(nullptr);
  }

  void TearDown() override {
    dados_.reset();
    SitePadrao = saved_.site;
    TempoLimiteDownload = saved_.stall;
    TempoTotalDownload = saved_.total;
    TamanhoMaximoDownload = saved_.bytes;
  }

  void ServeSite(const std::string& stamp, const std::string& title) {
    Serve("Estrut.txt", Structure(stamp, site_));
    Serve("001/noticia.txt", News(title + " cardio", 3));
    Serve("002/noticia.txt", News(title + " pedia", 2));
  }

  std::int32_t Run() {
    log_.Clear();
    return OpenConduit(nullptr, nullptr);
  }

  // The three configuration records that the structure file of ServeSite gives, with a stamp.
  Rows Configuration(const std::string& stamp) const {
    return {{"2", stamp, "3", site_, "", ""},
            {"", "Cardiologia", "", "", "", ""},
            {"", "Pediatria", "", "", "", ""}};
  }

  struct Saved {
    std::string site = SitePadrao;
    std::chrono::milliseconds stall = TempoLimiteDownload;
    std::chrono::milliseconds total = TempoTotalDownload;
    std::size_t bytes = TamanhoMaximoDownload;
  } saved_;
  std::unique_ptr<TDados> dados_;
};

// Each fault breaks the downloads of one kind of file: the structure file, or the news files of
// both topics.
struct Fault {
  const char* name;
  const char* fault;  // as the loopback server reads it from FILE.fault
  bool structure;
};

const Fault kFaults[] = {
    {"structure file dripped past the total time", "drip 0.05", true},
    {"news dripped past the total time", "drip 0.05", false},
    {"endless structure file", "endless", true},
    {"endless news", "endless", false},
    {"structure file shorter than its length", "cut 40", true},
    {"news shorter than their length", "cut 60", false},
};

const std::vector<std::string> kNewsFiles = {"001/noticia.txt", "002/noticia.txt"};

}  // namespace

TEST_F(DownloadLimitsTest, BrokenLimitKeepsTheHandheldAndTheNextHotSyncBringsTheNews) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    // A handheld that holds the news of stamp A.
    ServeSite("A", "velha");
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(log_.Entries(), Logged({}));
    ASSERT_EQ(Records("DBNotKvrnd"), NewsRows("velha cardio", 3, "velha pedia", 2));
    const std::string configuration = DatabaseBytes("DBConfKvrnd");
    const std::string news = DatabaseBytes("DBNotKvrnd");

    // Stamp B and its news are served, but the downloads break.
    ServeSite("B", "nova");
    const std::vector<std::string> broken =
        fault.structure ? std::vector<std::string>{"Estrut.txt"} : kNewsFiles;
    for (const std::string& path : broken) SetFault(path, fault.fault);
    EXPECT_EQ(Run(), 0);
    if (fault.structure) {
      EXPECT_EQ(log_.Entries(), Logged({kNoInternet}));
      EXPECT_EQ(DatabaseBytes("DBConfKvrnd"), configuration);
    } else {
      EXPECT_EQ(log_.Entries(), Logged({kTopicFailed, kTopicFailed}));
      // The configuration is rewritten, with the stamp of the news the handheld holds.
      EXPECT_EQ(Records("DBConfKvrnd"), Configuration("A"));
    }
    EXPECT_EQ(DatabaseBytes("DBNotKvrnd"), news);

    // The server mends: the next HotSync brings stamp B with every news item.
    for (const std::string& path : broken) ClearFault(path);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(log_.Entries(), Logged({}));
    EXPECT_EQ(Records("DBConfKvrnd"), Configuration("B"));
    EXPECT_EQ(Records("DBNotKvrnd"), NewsRows("nova cardio", 3, "nova pedia", 2));
  }
}
