// Whole HotSyncs of the news data module, in-process, against the handheld simulator and the
// loopback HTTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "desktop/HandheldSimulator.h"
#include "desktop/PdbFile.h"
#include "news/DataModule.h"
#include "os/Files.h"
#include "os/Forms.h"
#include "rtl/FileNames.h"
#include "rtl/Forms.h"
#include "tests/support/FakeHotSyncLog.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempFolder.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The six texts of a record of either database.
std::vector<std::string> Texts(const TPdbBytes& bytes) {
  std::vector<std::string> texts;
  std::string text;
  for (std::uint8_t byte : bytes) {
    if (byte == 0) {
      texts.push_back(text);
      text.clear();
    } else {
      text += static_cast<char>(byte);
    }
  }
  EXPECT_TRUE(text.empty()) << "bytes after the last zero byte";
  return texts;
}

TPdbBytes Bytes(const std::vector<std::string>& texts) {
  TPdbBytes bytes;
  for (const std::string& text : texts) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  }
  return bytes;
}

const std::vector<std::string> kNoConfiguration;

std::string Structure(const std::string& data, const std::string& site,
                      const std::string& topic1 = "Cardiologia",
                      const std::string& topic2 = "Pediatria") {
  std::string text = "[Versao]\r\nPrograma=3\r\nData=" + data + "\r\n";
  if (!site.empty()) text += "Site=" + site + "\r\n";
  return text + "NumTopicos=2\r\n\r\n[Topicos]\r\n1=" + topic1 + "\r\n2=" + topic2 + "\r\n";
}

struct Item {
  std::string data, titulo, texto, bibliog;
};

std::string News(const std::vector<Item>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text.append("[").append(std::to_string(i + 1)).append("]\r\nData=").append(items[i].data);
    text.append("\r\nTitulo=").append(items[i].titulo).append("\r\nTexto=").append(items[i].texto);
    text.append("\r\nBibliog=").append(items[i].bibliog).append("\r\n");
  }
  return text;
}

class HotSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    prefix_ = std::string(info->test_suite_name()) + "-" + info->name();
    site_ = http_test::BaseUrl() + "/" + prefix_;
    savedSitePadrao_ = SitePadrao;
    SitePadrao = site_ + "-padrao";
    TempoLimiteDownload = std::chrono::seconds(3);
    dados_ = std::make_unique<TDados>(nullptr);
  }

  void TearDown() override {
    dados_.reset();
    SitePadrao = savedSitePadrao_;
  }

  void Serve(const std::string& path, const std::string& content) {
    http_test::WriteServedFile(prefix_ + "/" + path, content);
  }
  void ServeSite(const std::string& data, const std::vector<Item>& topic1,
                 const std::vector<Item>& topic2) {
    Serve("Estrut.txt", Structure(data, site_));
    Serve("001/noticia.txt", News(topic1));
    Serve("002/noticia.txt", News(topic2));
  }

  // The requests made of this test's site, as paths below it.
  std::vector<std::string> Requested() const {
    std::vector<std::string> paths;
    const std::string start = "GET /" + prefix_;
    for (const std::string& line : http_test::Requests()) {
      if (line.rfind(start, 0) == 0) {
        std::string path = line.substr(start.size());
        paths.push_back(path.substr(0, path.find(' ')));
      }
    }
    return paths;
  }

  std::int32_t Run() {
    forms_.Clear();
    log_.Clear();
    return OpenConduit(nullptr, nullptr);
  }

  std::string DatabaseFile(const std::string& name) const {
    return handheld_.File(DatabaseFileName(name));
  }
  bool Exists(const std::string& name) const { return os::FileExists(DatabaseFile(name)); }
  TPdbDatabase Database(const std::string& name) const {
    std::string bytes = os::ReadWholeFile(DatabaseFile(name));
    return ReadPdb(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  Rows Records(const std::string& name) const {
    Rows rows;
    for (const TPdbRecord& record : Database(name).Records) rows.push_back(Texts(record.Bytes));
    return rows;
  }

  // Puts a configuration database on the handheld, as the handheld application leaves it.
  void StoreConfiguration(const Rows& rows) {
    TPdbDatabase db;
    db.Name = "DBConfKvrnd";
    db.Version = 256;
    db.Type = PdbCode("DATA");
    db.Creator = PdbCode("KVRA");
    db.UniqueIDSeed = 0x2000;
    std::uint32_t id = 0x1000;
    for (const auto& row : rows) db.Records.push_back({0, 0, ++id, Bytes(row)});
    TPdbBytes file = WritePdb(db);
    handheld_.Write(DatabaseFileName(db.Name),
                    std::string(reinterpret_cast<const char*>(file.data()), file.size()));
  }

  std::string SavedCopy(const char* name) const {
    const std::string file = PastaArquivos + name;
    return os::FileExists(file) ? os::ReadWholeFile(file) : std::string("<none>");
  }

  void ExpectCleanEnd() {
    EXPECT_EQ(sync_.Handheld().OpenDatabaseCount(), 0u);
    EXPECT_FALSE(sync_.Handheld().ConduitRegistered());
    EXPECT_EQ(WindowsShown(), 1);
    EXPECT_EQ(forms_.Count(os::FormEventKind::Freed, "frmAguarde"), 1);
  }

  std::vector<std::string> Status() const { return forms_.Texts("frmAguarde", "lblAtualiza"); }
  int WindowsShown() const { return forms_.Count(os::FormEventKind::Shown, "frmAguarde"); }

  std::vector<LogEntry> Logged(std::initializer_list<const char*> lines) const {
    std::vector<LogEntry> entries{{"", 19, 0}};
    for (const char* line : lines) entries.push_back({line, -1, 0});
    entries.push_back({"KavorandaVuzoz", 20, 0});
    return entries;
  }

  TempFolder handheld_;
  TSimulatedSyncManager sync_{handheld_.Path()};
  FakeHotSyncLog log_;
  std::unique_ptr<TDados> dados_;
  std::string prefix_;
  std::string site_;
  std::string savedSitePadrao_;
  FormRecorder forms_;
};

const char* const kStart = "Atualização do módulo Kavoranda Móvel";
const char* const kFinished = "Trasferência das notícias finalizada.";
const char* const kUnchanged = "As última versão das notícias já foi sincronizada.";
const char* const kNoInternet =
    "O módulo Kavoranda Móvel não foi atualizado porque a conexão com a Internet não está "
    "disponível.";
const char* const kTopicFailed =
    "A conexão com a internet foi interrompida e as notícias não foram atualizadas corretamente.";

const std::vector<Item> kTopic1 = {{"05/01/2007", "Hipertensão", "Texto um", "Rev. Bras."},
                                   {"06/01/2007", "Arritmia", "Texto dois", ""}};
const std::vector<Item> kTopic2 = {{"07/01/2007", "Vacinação", "Texto três", "Ped. J."}};

Rows NewsRows(const std::string& topic1, const std::vector<Item>& items1, const std::string& topic2,
              const std::vector<Item>& items2) {
  Rows rows;
  for (const Item& item : items1) {
    rows.push_back({item.data, topic1, "", item.titulo, item.texto, item.bibliog});
  }
  for (const Item& item : items2) {
    rows.push_back({item.data, topic2, "", item.titulo, item.texto, item.bibliog});
  }
  return rows;
}

}  // namespace

TEST_F(HotSyncTest, FirstHotSyncOfAnEmptyHandheld) {
  SitePadrao = site_;
  ServeSite("2007-01-05", kTopic1, kTopic2);

  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(log_.Entries(), Logged({kStart, kFinished}));
  EXPECT_EQ(Status(),
            (std::vector<std::string>{"Obtendo novos dados a partir da Internet",
                                      "Transferindo os dados para o Palmtop.",
                                      "Baixando Cardiologia", "Baixando Pediatria", kFinished}));
  EXPECT_EQ(Requested(),
            (std::vector<std::string>{"/Estrut.txt", "/001/noticia.txt", "/002/noticia.txt"}));
  EXPECT_EQ(Records("DBConfKvrnd"), (Rows{{"2", "2007-01-05", "3", site_, "", ""},
                                          {"", "Cardiologia", "", "", "", ""},
                                          {"", "Pediatria", "", "", "", ""}}));
  EXPECT_EQ(Records("DBNotKvrnd"), NewsRows("Cardiologia", kTopic1, "Pediatria", kTopic2));
  for (const char* name : {"DBConfKvrnd", "DBNotKvrnd"}) {
    TPdbDatabase db = Database(name);
    EXPECT_EQ(db.Type, PdbCode("DATA"));
    EXPECT_EQ(db.Creator, PdbCode("KVRA"));
    EXPECT_EQ(db.Version, 256);
    for (const TPdbRecord& record : db.Records) EXPECT_EQ(record.Category, 0);
  }
  EXPECT_EQ(SavedCopy("CofCondKvrMv.qzt"), Structure("2007-01-05", site_));
  EXPECT_EQ(SavedCopy("CofNotKvrMv.qzt"), News(kTopic2));
  ExpectCleanEnd();
}

TEST_F(HotSyncTest, TextsReachTheHandheldByteForByte) {
  // Code page 1252 bytes, a value with blanks around it, and a value holding "=".
  StoreConfiguration({{"", "old", "1", site_, "usuário", "s=nh@"}});
  Serve("Estrut.txt", Structure("stamp", site_, "Notícias", "  Saúde  "));
  Serve("001/noticia.txt", "[1]\nTitulo= Título \nTexto=a=b\n");
  Serve("002/noticia.txt", "[1]\rTitulo=x\r");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Records("DBConfKvrnd")[0],
            (std::vector<std::string>{"2", "stamp", "3", site_, "usuário", "s=nh@"}));
  EXPECT_EQ(Records("DBNotKvrnd"),
            (Rows{{"", "Notícias", "", "Título", "a=b", ""}, {"", "Saúde", "", "x", "", ""}}));
  EXPECT_EQ(Status().at(2), "Baixando Notícias");
}

TEST_F(HotSyncTest, UnchangedStampKeepsTheNewsAndRewritesTheConfiguration) {
  StoreConfiguration({{"2", "2007-01-05", "3", site_, "ana", "segredo"}});
  ServeSite("2007-01-05", kTopic1, kTopic2);
  EXPECT_EQ(Run(), 0);  // the news database is made and left empty
  EXPECT_EQ(log_.Entries(), Logged({kStart, kUnchanged, kFinished}));
  EXPECT_TRUE(Records("DBNotKvrnd").empty());
  EXPECT_EQ(Records("DBConfKvrnd")[0],
            (std::vector<std::string>{"2", "2007-01-05", "3", site_, "ana", "segredo"}));
  EXPECT_EQ(Requested(), std::vector<std::string>{"/Estrut.txt"});
  ExpectCleanEnd();
}

TEST_F(HotSyncTest, ChangedStampReplacesTheNews) {
  ServeSite("A", kTopic1, kTopic2);
  StoreConfiguration({{"2", "A", "3", site_, "", ""}});
  ServeSite("a", {kTopic1[0]}, kTopic2);  // letter case counts
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Records("DBNotKvrnd"), NewsRows("Cardiologia", {kTopic1[0]}, "Pediatria", kTopic2));
  ServeSite("b", kTopic1, {});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Records("DBNotKvrnd"), NewsRows("Cardiologia", kTopic1, "Pediatria", {}));
  EXPECT_EQ(Records("DBConfKvrnd")[0][1], "b");
  ExpectCleanEnd();
}

TEST_F(HotSyncTest, StructureFileMissing) {
  StoreConfiguration({{"2", "A", "3", site_, "u", "p"}});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_.Entries(), Logged({kStart, kNoInternet, kFinished}));
  EXPECT_EQ(Records("DBConfKvrnd"), (Rows{{"2", "A", "3", site_, "u", "p"}}));
  EXPECT_TRUE(Exists("DBNotKvrnd"));
  ExpectCleanEnd();
}

TEST_F(HotSyncTest, TopicMissing) {
  SitePadrao = site_;
  Serve("Estrut.txt", Structure("new", site_));
  Serve("002/noticia.txt", News(kTopic2));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_.Entries(), Logged({kStart, kTopicFailed, kFinished}));
  EXPECT_EQ(Records("DBNotKvrnd"), NewsRows("", {}, "Pediatria", kTopic2));
  EXPECT_EQ(SavedCopy("CofNotKvrMv.qzt"), News(kTopic2));
  ExpectCleanEnd();
}

TEST_F(HotSyncTest, ItemsEndAtTheFirstEmptyTitle) {
  SitePadrao = site_;
  Serve("Estrut.txt", Structure("new", site_));
  Serve(
      "001/noticia.txt",
      "[1]\nTitulo=um\n[2]\nTitulo=dois\nTexto=t\n[3]\nTitulo=\nTexto=tres\n[4]\nTitulo=quatro\n");
  Serve("002/noticia.txt", "[2]\nTitulo=sem o primeiro\n");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Records("DBNotKvrnd"), (Rows{{"", "Cardiologia", "", "um", "", ""},
                                         {"", "Cardiologia", "", "dois", "t", ""}}));
}

TEST_F(HotSyncTest, NewsComeFromTheSiteThatTheStructureFileNames) {
  const std::string other = http_test::BaseUrl() + "/" + prefix_ + "/outro";
  StoreConfiguration({{"2", "A", "3", site_, "", ""}});
  Serve("Estrut.txt", Structure("B", other));
  Serve("outro/001/noticia.txt", News(kTopic1));
  Serve("outro/002/noticia.txt", News(kTopic2));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Requested(), (std::vector<std::string>{"/Estrut.txt", "/outro/001/noticia.txt",
                                                   "/outro/002/noticia.txt"}));
  EXPECT_EQ(Records("DBConfKvrnd")[0][3], other);

  // A structure file that names no site stores the default one and takes the news from it.
  Serve("outro/Estrut.txt", Structure("C", ""));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Records("DBConfKvrnd")[0][3], SitePadrao);
  EXPECT_EQ(log_.Entries(), Logged({kStart, kTopicFailed, kTopicFailed, kFinished}));
}

TEST_F(HotSyncTest, EmptyStoredSite) {
  StoreConfiguration({{"2", "A", "3", "", "", ""}});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_.Entries(), Logged({kStart, kNoInternet, kFinished}));
  EXPECT_EQ(Records("DBConfKvrnd"), (Rows{{"2", "A", "3", "", "", ""}}));
}

TEST_F(HotSyncTest, StoredVersionThatIsNoInteger) {
  StoreConfiguration({{"2", "A", "abc", site_, "", ""}});
  ServeSite("B", kTopic1, kTopic2);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_.Entries(),
            Logged({kStart,
                    "Erro durante sincronização do \"Kavoranda Móvel\". Mensagem original: 'abc' "
                    "is not a valid integer value",
                    kFinished}));
  EXPECT_TRUE(Requested().empty());
  ExpectCleanEnd();
}

TEST_F(HotSyncTest, FailedRegistrationAnswersItsCode) {
  sync_.Handheld().SetFailure([](const char* operation, std::size_t) {
    return std::string(operation) == "SyncRegisterConduit" ? 268461072 : 0;
  });
  EXPECT_EQ(Run(), 268461072);
  EXPECT_TRUE(log_.Entries().empty());
  EXPECT_EQ(WindowsShown(), 0);
  EXPECT_FALSE(Exists("DBConfKvrnd"));
}

TEST_F(HotSyncTest, LogThatCannotBeWritten) {
  LogAddEntry.Clear();
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(WindowsShown(), 1);
  ExpectCleanEnd();
}

TEST_F(HotSyncTest, StalledServerFailsLikeAMissingFile) {
  StoreConfiguration({{"2", "A", "3", http_test::BaseUrl() + "/__test/stall", "", ""}});
  TempoLimiteDownload = std::chrono::milliseconds(1500);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_.Entries(), Logged({kStart, kNoInternet, kFinished}));
  ExpectCleanEnd();
}

TEST_F(HotSyncTest, ValuesOfAnEarlierRunAreNotCarriedOver) {
  StoreConfiguration({{"2", "A", "3", site_, "ana", "segredo"}});
  ServeSite("A", kTopic1, kTopic2);
  EXPECT_EQ(Run(), 0);
  // The handheld's configuration is gone: the next run starts from nothing.
  std::remove(DatabaseFile("DBConfKvrnd").c_str());
  SitePadrao = site_;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Records("DBConfKvrnd")[0], (std::vector<std::string>{"2", "A", "3", site_, "", ""}));
  EXPECT_EQ(Records("DBNotKvrnd"), NewsRows("Cardiologia", kTopic1, "Pediatria", kTopic2));
}

// Every Sync Manager call of a full HotSync fails in turn: the run never crashes, never leaves a
// database open, always ends its registration and frees its window, and reports what failed.
TEST_F(HotSyncTest, EverySyncManagerCallMayFail) {
  ServeSite("B", kTopic1, kTopic2);
  StoreConfiguration({{"2", "A", "3", site_, "u", "p"}});
  ASSERT_EQ(Run(), 0);
  const std::size_t calls = sync_.Handheld().CallCount();
  ASSERT_GT(calls, 20u);
  const std::string configuration = os::ReadWholeFile(DatabaseFile("DBConfKvrnd"));

  for (std::size_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("failing call " + std::to_string(k));
    StoreConfiguration({{"2", "A", "3", site_, "u", "p"}});
    std::remove(DatabaseFile("DBNotKvrnd").c_str());
    // Each run meets a handheld of its own: what a failed call leaves behind stays there.
    TSimulatedSyncManager sync(handheld_.Path());
    std::string failed;
    sync.Handheld().SetFailure([&](const char* operation, std::size_t call) {
      if (call != k) return 0;
      failed = operation;
      return 16405;
    });
    const std::int32_t result = Run();

    if (failed == "SyncRegisterConduit") {
      EXPECT_EQ(result, 16405);
      EXPECT_TRUE(log_.Entries().empty());
    } else {
      EXPECT_EQ(result, 0) << failed;
      ASSERT_GE(log_.Entries().size(), 3u) << failed;
      EXPECT_EQ(log_.Entries().front(), (LogEntry{"", 19, 0}));
      EXPECT_EQ(log_.Entries()[1], (LogEntry{kStart, -1, 0}));
      EXPECT_EQ(log_.Entries().back(), (LogEntry{"KavorandaVuzoz", 20, 0}));
    }
    // The tables never keep a database open; only a close that the handheld itself refused
    // leaves its database open there.
    EXPECT_EQ(sync.Handheld().OpenDatabaseCount(), failed == "SyncCloseDB" ? 1u : 0u) << failed;
    EXPECT_FALSE(sync.Handheld().ConduitRegistered() && failed != "SyncUnRegisterConduit")
        << failed;
    EXPECT_EQ(forms_.Count(os::FormEventKind::Shown, "frmAguarde"),
              forms_.Count(os::FormEventKind::Freed, "frmAguarde"));
    EXPECT_NO_THROW(Records("DBConfKvrnd"));
  }
}
