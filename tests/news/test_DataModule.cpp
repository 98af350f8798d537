// Whole HotSyncs of the news data module, in-process, against the handheld simulator and the
// loopback HTTP server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/HandheldSimulator.h"
#include "desktop/PdbFile.h"
#include "news/DataModule.h"
#include "news/FormAguarde.h"
#include "os/Dialogs.h"
#include "os/Files.h"
#include "os/Module.h"
#include "rtl/FileNames.h"
#include "rtl/Forms.h"
#include "tests/news/NewsHotSyncTest.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/HttpTestServer.h"

namespace {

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

class HotSyncTest : public NewsHotSyncTest {
 protected:
  void SetUp() override {
    savedSitePadrao_ = SitePadrao;
    SitePadrao = site_ + "-padrao";
    TempoLimiteDownload = std::chrono::seconds(3);
    dados_ = std::make_unique<TDados>(nullptr);
  }

  void TearDown() override {
    dados_.reset();
    SitePadrao = savedSitePadrao_;
  }

  void ServeSite(const std::string& data, const std::vector<Item>& topic1,
                 const std::vector<Item>& topic2) {
    Serve("Estrut.txt", Structure(data, site_));
    Serve("001/noticia.txt", News(topic1));
    Serve("002/noticia.txt", News(topic2));
  }

  std::int32_t Run() {
    forms_.Clear();
    log_.Clear();
    return OpenConduit(nullptr, nullptr);
  }

  bool Exists(const std::string& name) const { return os::FileExists(DatabaseFile(name)); }
  // Every record's bytes, damaged ones too.
  std::vector<TPdbBytes> RawRecords(const std::string& name) const {
    std::vector<TPdbBytes> records;
    for (const TPdbRecord& record : Database(name).Records) records.push_back(record.Bytes);
    return records;
  }

  // Puts a database on the handheld, as the handheld application leaves it.
  void StoreDatabase(const std::string& name, const std::vector<TPdbBytes>& records) {
    TPdbDatabase db;
    db.Name = name;
    db.Version = 256;
    db.Type = PdbCode("DATA");
    db.Creator = PdbCode("KVRA");
    db.UniqueIDSeed = 0x2000;
    std::uint32_t id = 0x1000;
    for (const TPdbBytes& bytes : records) db.Records.push_back({0, 0, ++id, bytes});
    TPdbBytes file = WritePdb(db);
    handheld_.Write(DatabaseFileName(db.Name),
                    std::string(reinterpret_cast<const char*>(file.data()), file.size()));
  }
  void StoreConfiguration(const Rows& rows) { StoreDatabase("DBConfKvrnd", RowBytes(rows)); }
  void StoreNews(const Rows& rows) { StoreDatabase("DBNotKvrnd", RowBytes(rows)); }
  static std::vector<TPdbBytes> RowBytes(const Rows& rows) {
    std::vector<TPdbBytes> records;
    for (const auto& row : rows) records.push_back(Bytes(row));
    return records;
  }

  // A saved copy's full name: the copies lie beside the host program.
  static std::string CopyFile(const char* name) {
    return IncludeTrailingPathDelimiter(ExtractFilePath(os::HostProgramFileName())) + name;
  }
  std::string SavedCopy(const char* name) const {
    const std::string file = CopyFile(name);
    return os::FileExists(file) ? os::ReadWholeFile(file) : std::string("<none>");
  }

  void ExpectCleanEnd() {
    EXPECT_EQ(sync_.Handheld().OpenDatabaseCount(), 0u);
    EXPECT_FALSE(sync_.Handheld().ConduitRegistered());
    EXPECT_EQ(WindowsShown(), 1);
    EXPECT_EQ(forms_.Count(FormEventKind::Freed, "frmAguarde"), 1);
  }

  std::vector<std::string> Status() const { return forms_.Texts("frmAguarde", "lblAtualiza"); }
  int WindowsShown() const { return forms_.Count(FormEventKind::Shown, "frmAguarde"); }

  std::vector<LogEntry> Logged(const std::vector<std::string>& lines) const {
    std::vector<LogEntry> entries{{"", 19, 0}};
    for (const std::string& line : lines) entries.push_back({line, -1, 0});
    entries.push_back({"KavorandaVuzoz", 20, 0});
    return entries;
  }

  std::unique_ptr<TDados> dados_;
  std::string savedSitePadrao_;
  FormRecorder forms_;
};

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

// ---- Nothing is lost when a HotSync fails ---------------------------------------------------

namespace {

const char* const kRunError =
    "Erro durante sincronização do módulo Kavoranda Móvel. Mensagem original: ";
const char* const kConfigurationError =
    "Erro durante sincronização do \"Kavoranda Móvel\". Mensagem original: ";
const char* const kTooLarge = "LocalToRemoteRecord: Record went beyond it's limits";

const Rows kOldNews = NewsRows("Antigo 1", {{"01/01/2007", "Velha", "v", "b"}}, "Antigo 2",
                               {{"02/01/2007", "Antiga", "", ""}, {"03/01/2007", "Outra", "", ""}});
const Rows kNewNews = NewsRows("Cardiologia", kTopic1, "Pediatria", kTopic2);

// A record that does not hold its six texts.
const TPdbBytes kDamaged = {'x', 0, 'y'};

// Something in the way of a saved copy, so that it cannot be written: a folder of its name, or,
// on the Linux twin, a link to the device that is always full, on which every write fails as on
// a full disk. Taken away again when the object goes.
class Obstacle {
 public:
  enum Kind { kFolder, kFullDevice };
  Obstacle(std::string path, Kind kind) : path_(std::move(path)), kind_(kind) {}
  ~Obstacle() { Remove(); }
  Obstacle(const Obstacle&) = delete;
  Obstacle& operator=(const Obstacle&) = delete;

  void Place() {
    Remove();
    if (kind_ == kFolder) {
      std::filesystem::create_directory(path_);
    } else {
      std::filesystem::create_symlink("/dev/full", path_);
    }
  }
  void Remove() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // a link goes, not what it points to
  }

 private:
  std::string path_;
  Kind kind_;
};

std::vector<Obstacle::Kind> ObstacleKinds() {
#ifdef _WIN32
  return {Obstacle::kFolder};
#else
  return {Obstacle::kFolder, Obstacle::kFullDevice};
#endif
}

// Calls `action` each time the wait window's status line is set to `text`.
void OnStatus(const std::string& text, std::function<void()> action) {
  SetFormObserver([text, action](const FormEvent& event) {
    if (event.kind == FormEventKind::TextChanged && event.text == text) action();
  });
}

// Sync Manager calls that fail as the C++ standard library does, not with a result code.
bool gThrowOutOfMemory = true;
[[noreturn]] void ThrowStandardFailure() {
  if (gThrowOutOfMemory) throw std::bad_alloc();
  throw std::length_error("vector::reserve");
}
std::int32_t KVR_CDECL ThrowingWriteRec(TRawRecordInfo*) {
  ThrowStandardFailure();
}
std::int32_t KVR_CDECL ThrowingRecordCount(std::uint8_t, std::uint16_t*) {
  ThrowStandardFailure();
}

}  // namespace

// A handheld as an earlier HotSync left it, with the data stamp "A", and a site whose structure
// file announces the stamp "B".
class NothingLostTest : public HotSyncTest {
 protected:
  void SetUp() override {
    HotSyncTest::SetUp();
    StoreEarlierHotSync();
    ServeSite("B", kTopic1, kTopic2);
  }

  void StoreEarlierHotSync() {
    StoreConfiguration(Configuration("A", "Antigo 1", "Antigo 2"));
    StoreNews(kOldNews);
  }

  Rows Configuration(const std::string& stamp, const std::string& topic1 = "Cardiologia",
                     const std::string& topic2 = "Pediatria") const {
    return {{"2", stamp, "3", site_, "u", "p"},
            {"", topic1, "", "", "", ""},
            {"", topic2, "", "", "", ""}};
  }

  std::string FileOf(const std::string& name) const {
    return os::ReadWholeFile(DatabaseFile(name));
  }

  // A HotSync without faults brings every news item, and the stamp that announced them; it
  // finds nothing to do only when the stamp is there already.
  void ExpectTheNextHotSyncBringsEverything() {
    SCOPED_TRACE("the next HotSync");
    ClearFaults();
    ServeSite("B", kTopic1, kTopic2);
    const bool complete = Records("DBConfKvrnd").at(0).at(1) == "B";
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(log_.Entries(),
              complete ? Logged({kStart, kUnchanged, kFinished}) : Logged({kStart, kFinished}));
    EXPECT_EQ(Records("DBNotKvrnd"), kNewNews);
    EXPECT_EQ(Records("DBConfKvrnd"), Configuration("B"));
  }
};

// The old news go only when new ones are in hand; the stamp stays the old one, so that the next
// HotSync brings what this one missed.
TEST_F(NothingLostTest, TopicsThatFailAfterTheStructureFileArrived) {
  const std::string topic1 = "001/noticia.txt";
  const std::string topic2 = "002/noticia.txt";
  struct Case {
    std::vector<std::pair<std::string, std::string>> faults;
    std::vector<std::string> lines;
    std::optional<Rows> news;  // none: the news database exactly as it was
    std::string copy;          // "CofNotKvrMv.qzt" afterwards
  };
  const Case cases[] = {
      {{{topic1, "status 500"}},
       {kStart, kTopicFailed, kFinished},
       NewsRows("", {}, "Pediatria", kTopic2),
       News(kTopic2)},
      {{{topic1, "cut 20"}},
       {kStart, kTopicFailed, kFinished},
       NewsRows("", {}, "Pediatria", kTopic2),
       News(kTopic2)},
      {{{topic2, "status 500"}},
       {kStart, kTopicFailed, kFinished},
       NewsRows("Cardiologia", kTopic1, "", {}),
       News(kTopic1)},
      {{{topic2, "cut 10"}},
       {kStart, kTopicFailed, kFinished},
       NewsRows("Cardiologia", kTopic1, "", {}),
       News(kTopic1)},
      {{{topic1, "cut 5"}, {topic2, "status 500"}},
       {kStart, kTopicFailed, kTopicFailed, kFinished},
       std::nullopt,
       "earlier copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults.size() == 2 ? "both topics"
                                      : c.faults.front().first + ": " + c.faults.front().second);
    StoreEarlierHotSync();
    const std::string newsBefore = FileOf("DBNotKvrnd");
    ClearFaults();
    for (const auto& [path, fault] : c.faults) SetFault(path, fault);
    os::WriteWholeFile(CopyFile("CofNotKvrMv.qzt"), "earlier copy");

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(log_.Entries(), Logged(c.lines));
    if (c.news) {
      EXPECT_EQ(Records("DBNotKvrnd"), *c.news);
    } else {
      EXPECT_EQ(FileOf("DBNotKvrnd"), newsBefore);
    }
    // The configuration is rewritten, with the stamp it had.
    EXPECT_EQ(Records("DBConfKvrnd"), Configuration("A"));
    EXPECT_EQ(SavedCopy("CofNotKvrMv.qzt"), c.copy);
    ExpectCleanEnd();
    ExpectTheNextHotSyncBringsEverything();
  }
}

// A reply with status 200 that holds no section "Versao" is no structure file: nothing on the
// handheld changes, and the copy shows what came.
TEST_F(NothingLostTest, StructureFileThatIsNoStructureFile) {
  const std::string bodies[] = {
      "<html><head><title>Hotel</title></head><body>[Versao] Entre com o seu quarto</body></html>",
      "Programa=3\r\nData=B\r\nNumTopicos=2\r\n",  // cut off before its first section
      "",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    Serve("Estrut.txt", body);
    const std::string configuration = FileOf("DBConfKvrnd");
    const std::string news = FileOf("DBNotKvrnd");
    const std::size_t requestsBefore = Requested().size();

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(log_.Entries(), Logged({kStart, kNoInternet, kFinished}));
    EXPECT_EQ(FileOf("DBConfKvrnd"), configuration);
    EXPECT_EQ(FileOf("DBNotKvrnd"), news);
    EXPECT_EQ(SavedCopy("CofCondKvrMv.qzt"), body);
    EXPECT_EQ(Requested().size(), requestsBefore + 1);  // no news were asked for
    ExpectCleanEnd();
  }
  ExpectTheNextHotSyncBringsEverything();
}

// A value that makes a record too large for the handheld: the database it was meant for keeps
// its records, byte for byte, and the stamp stays the old one.
TEST_F(NothingLostTest, ValueTooLargeForARecord) {
  const std::string huge(3 * 1024 * 1024, 'x');
  std::vector<Item> topic2 = kTopic2;
  topic2.push_back({"08/01/2007", "Longa", std::string(70000, 't'), ""});

  // In the structure file: the configuration is not rewritten, no news are fetched.
  Serve("Estrut.txt", Structure("B", site_ + "/" + huge));
  const std::vector<TPdbBytes> configuration = RawRecords("DBConfKvrnd");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_.Entries(), Logged({kStart, kRunError + std::string(kTooLarge)}));
  EXPECT_EQ(RawRecords("DBConfKvrnd"), configuration);
  EXPECT_EQ(Records("DBNotKvrnd"), kOldNews);
  EXPECT_EQ(SavedCopy("CofCondKvrMv.qzt"), Structure("B", site_ + "/" + huge));
  ExpectCleanEnd();
  ExpectTheNextHotSyncBringsEverything();

  // In a news item: the old news stay.
  StoreEarlierHotSync();
  ServeSite("B", kTopic1, topic2);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_.Entries(), Logged({kStart, kRunError + std::string(kTooLarge)}));
  EXPECT_EQ(Records("DBNotKvrnd"), kOldNews);
  EXPECT_EQ(Records("DBConfKvrnd"), Configuration("A"));
  ExpectCleanEnd();
  ExpectTheNextHotSyncBringsEverything();
}

// A last record that cannot be decoded is deleted like the others: the rewrite completes.
TEST_F(NothingLostTest, DamagedLastRecord) {
  for (const char* name : {"DBConfKvrnd", "DBNotKvrnd"}) {
    SCOPED_TRACE(name);
    StoreEarlierHotSync();
    std::vector<TPdbBytes> records = RawRecords(name);
    records.push_back(kDamaged);
    StoreDatabase(name, records);

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(log_.Entries(), Logged({kStart, kFinished}));
    EXPECT_EQ(Records("DBConfKvrnd"), Configuration("B"));
    EXPECT_EQ(Records("DBNotKvrnd"), kNewNews);
    ExpectCleanEnd();
    ServeSite("C", kTopic1, kTopic2);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(log_.Entries(), Logged({kStart, kFinished}));
    EXPECT_EQ(Records("DBConfKvrnd")[0][1], "C");
    ServeSite("B", kTopic1, kTopic2);
  }
}

// A saved copy that cannot be written, as on a full disk: the run's error line, and what the
// copy was to bring does not replace anything.
TEST_F(NothingLostTest, SavedCopyThatCannotBeWritten) {
  struct Case {
    const char* copy;
    std::string when;  // the status line after which the copy cannot be written; "" from the start
    std::vector<std::string> requested;
    std::optional<Rows> news;           // none: the news database exactly as it was
    std::optional<Rows> configuration;  // none: the configuration exactly as it was
  };
  const Case cases[] = {
      {"CofCondKvrMv.qzt", "", {"/Estrut.txt"}, std::nullopt, std::nullopt},
      {"CofNotKvrMv.qzt",
       "Baixando Cardiologia",
       {"/Estrut.txt", "/001/noticia.txt"},
       std::nullopt,
       Configuration("A")},
      {"CofNotKvrMv.qzt",
       "Baixando Pediatria",
       {"/Estrut.txt", "/001/noticia.txt", "/002/noticia.txt"},
       NewsRows("Cardiologia", kTopic1, "", {}),
       Configuration("A")},
  };
  for (const Case& c : cases) {
    for (Obstacle::Kind kind : ObstacleKinds()) {
      SCOPED_TRACE(std::string(c.copy) + " " + c.when +
                   (kind == Obstacle::kFolder ? ", a folder" : ", a full device"));
      StoreEarlierHotSync();
      const std::string configuration = FileOf("DBConfKvrnd");
      const std::string news = FileOf("DBNotKvrnd");
      const std::size_t requestsBefore = Requested().size();
      Obstacle obstacle(CopyFile(c.copy), kind);
      if (c.when.empty()) {
        obstacle.Place();
      } else {
        OnStatus(c.when, [&] { obstacle.Place(); });
      }

      EXPECT_EQ(Run(), 0);
      SetFormObserver(nullptr);
      ASSERT_EQ(log_.Entries().size(), 4u);
      EXPECT_EQ(log_.Entries()[1].text, kStart);
      const std::string line = log_.Entries()[2].text;
      const std::string start =
          kRunError + std::string("Cannot create file \"") + CopyFile(c.copy) + "\". ";
      EXPECT_EQ(line.substr(0, start.size()), start);
      if (kind == Obstacle::kFullDevice) {
        EXPECT_NE(line.find("No space left on device"), std::string::npos) << line;
      }
      EXPECT_EQ(log_.Entries()[3], (LogEntry{"KavorandaVuzoz", 20, 0}));
      const std::vector<std::string> requested = Requested();
      EXPECT_EQ(
          std::vector<std::string>(requested.begin() + static_cast<std::ptrdiff_t>(requestsBefore),
                                   requested.end()),
          c.requested);
      if (c.news) {
        EXPECT_EQ(Records("DBNotKvrnd"), *c.news);
      } else {
        EXPECT_EQ(FileOf("DBNotKvrnd"), news);
      }
      if (c.configuration) {
        EXPECT_EQ(Records("DBConfKvrnd"), *c.configuration);
      } else {
        EXPECT_EQ(FileOf("DBConfKvrnd"), configuration);
      }
      EXPECT_EQ(sync_.Handheld().OpenDatabaseCount(), 0u);
      EXPECT_FALSE(sync_.Handheld().ConduitRegistered());

      obstacle.Remove();
      ExpectTheNextHotSyncBringsEverything();
    }
  }
}

// The run's error line carries the failure's message, failures of the C++ standard library
// included; the end entry follows it.
TEST_F(NothingLostTest, ErrorLinesCarryTheFailuresMessage) {
  struct Case {
    TProcVarBase* call;  // fails by throwing; none: fails with the result code 16405
    bool outOfMemory;
    std::vector<std::string> lines;
  };
  const std::string syncError =
      "Error 16405 :A generic system error on the handheld. This is returned when the exact "
      "cause is unknown.";
  const Case cases[] = {
      {nullptr, false, {kStart, kRunError + syncError}},
      {&SyncWriteRec, true, {kStart, kRunError + std::string("Out of memory")}},
      {&SyncWriteRec, false, {kStart, kRunError + std::string("vector::reserve")}},
      // Counting the records of each table fails.
      {&SyncGetDBRecordCount,
       true,
       {kStart, kConfigurationError + std::string("Out of memory"),
        kConfigurationError + std::string("Out of memory"), kFinished}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.at(1));
    StoreEarlierHotSync();
    const std::vector<TPdbBytes> configuration = RawRecords("DBConfKvrnd");
    gThrowOutOfMemory = c.outOfMemory;
    const TProcAddress original = c.call != nullptr ? c.call->Address() : nullptr;
    if (c.call == &SyncWriteRec) {
      SyncWriteRec = &ThrowingWriteRec;
    } else if (c.call == &SyncGetDBRecordCount) {
      SyncGetDBRecordCount = &ThrowingRecordCount;
    } else {
      sync_.Handheld().SetFailure([](const char* operation, std::size_t) {
        return std::string(operation) == "SyncWriteRec" ? 16405 : 0;
      });
    }
    const std::int32_t result = Run();
    if (c.call != nullptr) c.call->Bind(original);
    sync_.Handheld().SetFailure(nullptr);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(log_.Entries(), Logged(c.lines));
    EXPECT_FALSE(dados_->PalmComponent->SyncLogOpen());
    EXPECT_EQ(RawRecords("DBConfKvrnd"), configuration);
    EXPECT_EQ(Records("DBNotKvrnd"), kOldNews);
    ExpectCleanEnd();
  }
  ExpectTheNextHotSyncBringsEverything();
}

// A wait window that cannot be made: the registration is ended, nothing is logged and the
// handheld is not touched; the host is answered -1.
TEST_F(HotSyncTest, WaitWindowThatCannotBeShown) {
  const std::function<void()> failures[] = {[] { throw EOSError("Error creating window"); },
                                            [] { throw std::bad_alloc(); }};
  for (const auto& fail : failures) {
    int freed = 0;
    SetFormObserver([&](const FormEvent& event) {
      if (event.form->Name() != "frmAguarde") return;
      if (event.kind == FormEventKind::Shown) fail();
      if (event.kind == FormEventKind::Freed) ++freed;
    });
    sync_.Handheld().ClearCallLog();
    log_.Clear();
    EXPECT_EQ(OpenConduit(nullptr, nullptr), -1);
    SetFormObserver(nullptr);
    EXPECT_TRUE(log_.Entries().empty());
    EXPECT_EQ(sync_.Handheld().CallLog(),
              (std::vector<std::string>{"SyncRegisterConduit", "SyncUnRegisterConduit"}));
    EXPECT_FALSE(sync_.Handheld().ConduitRegistered());
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(frmAguarde, nullptr);
  }
}

TEST_F(HotSyncTest, ConfigurationBoxHasTheTextAndAnOkButton) {
  std::vector<os::MessageBoxRequest> boxes;
  os::SetMessageBoxHook([&](const os::MessageBoxRequest& box) {
    boxes.push_back(box);
    return 1;
  });
  ThskCfgConduitInfo info{};
  info.CreatorCode = 0x4B565241;
  const ThskCfgConduitInfo before = info;
  dados_->PalmComponentConfigConduit(info);
  os::SetMessageBoxHook(nullptr);
  EXPECT_EQ(boxes,
            (std::vector<os::MessageBoxRequest>{{"Este conduit não possui configuração no "
                                                 "desktop",
                                                 "Kavoranda Móvel", os::MessageBoxIcon::None}}));
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

TEST(NumeroParaTexto, DigitsSignAndPadding) {
  const struct {
    std::int32_t valor, largura, base;
    bool negativo;
    char preenchimento;
    const char* texto;
  } cases[] = {
      {1, 4, 10, false, '0', "001"},  // the topic folders
      {2, 4, 10, false, '0', "002"},
      {0, 4, 10, false, '0', "000"},
      {1234, 4, 10, false, '0', "1234"},
      {255, 3, 16, false, '0', "FF"},
      {35, 0, 36, false, '0', "Z"},
      {5, 2, 2, false, '0', "101"},
      {5, 4, 10, true, '0', "0-5"},  // the padding goes in front of the sign
      {-5, 3, 10, false, ' ', " 5"},
      {-5, 1, 10, true, '0', "-5"},
      {-2147483647 - 1, 0, 16, true, '0', "-80000000"},
      {7, 0, 10, false, '0', "7"},
      {7, 1, 10, false, '0', "7"},
      {7, -3, 10, false, '0', "7"},
      {7, 4, 1, false, '0', ""},  // bases outside 2 to 36 give nothing, no padding either
      {7, 4, 37, true, '0', ""},
      {7, 4, 0, false, '0', ""},
      {7, 4, -10, false, '0', ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumeroParaTexto(c.valor, c.largura, c.base, c.negativo, c.preenchimento), c.texto)
        << c.valor << " " << c.largura << " " << c.base << " " << c.negativo;
  }
}

// Every Sync Manager call of a full HotSync fails in turn: the run never crashes, never leaves a
// database open, always ends its registration and frees its window, and reports what failed.
// Whatever call fails, each database holds either what it held before or all of what replaces
// it, the new stamp is stored only with the news it announced, and the next HotSync brings
// everything.
TEST_F(NothingLostTest, EverySyncManagerCallMayFail) {
  ASSERT_EQ(Run(), 0);
  const std::size_t calls = sync_.Handheld().CallCount();
  ASSERT_GT(calls, 20u);
  const Rows configurations[] = {Configuration("A", "Antigo 1", "Antigo 2"), Configuration("A"),
                                 Configuration("B")};
  std::string failed;
  auto expectNothingLost = [&](const char* when) {
    const Rows configuration = Records("DBConfKvrnd");
    const Rows news = Records("DBNotKvrnd");
    EXPECT_NE(std::find(std::begin(configurations), std::end(configurations), configuration),
              std::end(configurations))
        << failed << ", " << when << ": " << ::testing::PrintToString(configuration);
    EXPECT_TRUE(news == kOldNews || news == kNewNews)
        << failed << ", " << when << ": " << ::testing::PrintToString(news);
    if (configuration == Configuration("B")) {
      EXPECT_EQ(news, kNewNews) << failed << ", " << when;
    }
  };

  for (std::size_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("failing call " + std::to_string(k));
    StoreEarlierHotSync();
    failed.clear();
    {
      // Each run meets a handheld of its own: what a failed call leaves behind stays there.
      TSimulatedSyncManager sync(handheld_.Path());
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
      EXPECT_EQ(forms_.Count(FormEventKind::Shown, "frmAguarde"),
                forms_.Count(FormEventKind::Freed, "frmAguarde"));
      expectNothingLost("after the run");
    }
    // A database whose close the handheld refused is closed when the Sync Manager goes.
    expectNothingLost("after the Sync Manager");
    ExpectTheNextHotSyncBringsEverything();
  }
}
