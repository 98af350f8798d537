#include "news/DataModule.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "news/FormAguarde.h"
#include "news/IniFiles32.h"
#include "os/Dialogs.h"
#include "os/Files.h"
#include "os/Http.h"
#include "os/Module.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskSyncMgr.h"
#include "rtl/FileNames.h"
#include "rtl/ScopeGuard.h"
#include "rtl/Streaming.h"

// The build's setting (KVR_SITE_PADRAO of the CMake cache); there is no second default here.
#ifndef KVR_SITE_PADRAO
#error "KVR_SITE_PADRAO, the default base URL of the news service, is set by the build"
#endif

std::string SitePadrao = KVR_SITE_PADRAO;
TDados* Dados = nullptr;

std::string PastaArquivos;
std::string DataAnterior;
std::string UsuarioLido;
std::string SenhaLida;
bool DownloadLiberado = false;
std::string SiteBase;
std::string DataNova;
std::int32_t VersaoPrograma = 0;
std::array<std::string, 3> NomesTopicos = {"", "Notícias da literatura médica",
                                           "Notícias de outras fontes"};

namespace {

// A limit from the environment: the variable's positive number, or the default.
std::int64_t EnvironmentLimit(const char* variable, std::int64_t standard) {
  std::int64_t value = 0;
  const char* text = std::getenv(variable);
  return text != nullptr && TryStrToInt64(text, value) && value > 0 ? value : standard;
}

std::chrono::seconds EnvironmentSeconds(const char* variable, std::chrono::seconds standard) {
  // Beyond a year a time limit means nothing more.
  constexpr std::int64_t kYear = 366 * 24 * 3600;
  return std::chrono::seconds(std::min(EnvironmentLimit(variable, standard.count()), kYear));
}

std::size_t EnvironmentBytes(const char* variable, std::size_t standard) {
  auto bytes =
      static_cast<std::uint64_t>(EnvironmentLimit(variable, static_cast<std::int64_t>(standard)));
  return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, SIZE_MAX));
}

const char* const kCopiaEstrutura = "CofCondKvrMv.qzt";
const char* const kCopiaNoticias = "CofNotKvrMv.qzt";

const char* const kLinhaErroExecucao =
    "Erro durante sincronização do módulo Kavoranda Móvel. Mensagem original: ";
const char* const kLinhaErroConfiguracao =
    "Erro durante sincronização do \"Kavoranda Móvel\". Mensagem original: ";
const char* const kFinalizada = "Trasferência das notícias finalizada.";
const char* const kSemInternet =
    "O módulo Kavoranda Móvel não foi atualizado porque a conexão com a Internet não está "
    "disponível.";

// The status line of the wait window.
void Status(const std::string& text) {
  if (frmAguarde != nullptr) frmAguarde->lblAtualiza->SetCaption(text);
}

// A plain line of the HotSync log.
void Log(const std::string& text) {
  HotSyncLog(text, slText, false);
}

// Runs `steps` on a table and closes the table afterwards. When a step fails, the table is
// closed quietly (its own failure would hide the first one) and the first failure goes on.
template <typename Steps>
void WithTable(ThskPalmRemoteTable& table, Steps&& steps) {
  {
    const scope_fail closeQuietly([&] { table.Close(); });
    steps();
  }
  table.Close();
}

std::string Field(ThskPalmRemoteTable& table, const char* name) {
  return table.FieldByName(name)->AsString();
}

void SetField(ThskPalmRemoteTable& table, const char* name, const std::string& value) {
  table.FieldByName(name)->SetAsString(value);
}

// Runs `steps` so that a failure of the C++ standard library (memory that runs out, a text too
// long) reaches the run's handlers as an exception of the tree, like every other failure.
template <typename Steps>
void InExceptionTree(Steps&& steps) {
  try {
    steps();
  } catch (...) {
    RaiseInExceptionTree();
  }
}

// Runs a step of a record replacement, and once more when it fails: a Sync Manager call that
// fails once must not leave a database half replaced.
template <typename Step>
void OnceMoreOnFailure(Step&& step) {
  try {
    step();
    return;
  } catch (const Exception&) {
  }
  step();
}

// Replaces every record of an open table by new records as one change, as far as a Sync Manager
// without transactions allows. The new records are written after the old ones, and only then
// are the old ones deleted, from the first on. When writing a new record fails, the new records
// written so far are deleted again and the table holds its old records as they were. Once every
// new record is written, the replacement goes forward: deleting an old record that fails is
// tried once more, so that the table ends with the new records only. The old records are read
// only when each is deleted, for its ID, which reading by index takes before it decodes the
// record's bytes: a record that cannot be decoded is deleted like any other, and no copy of the
// old records is kept.
class TRecordReplacement {
 public:
  explicit TRecordReplacement(ThskPalmRemoteTable& table)
      : table_(table), oldCount_(table.RecordCount()) {}

  // Appends one new record with attributes 0 and category 0; `setFields` gives its values.
  template <typename SetFields>
  void Add(SetFields&& setFields) {
    table_.SetRecordID(0);
    table_.Append();
    table_.SetRecordCategory(0);
    table_.SetRecordAttributes(0);
    setFields();
    try {
      table_.Post();
    } catch (...) {
      // A write may have happened although Post failed afterwards: the record then has its ID.
      if (table_.RecordID() != 0) added_.insert(table_.RecordID());
      throw;
    }
    added_.insert(table_.RecordID());
  }

  // Deletes the old records, which stand before the new ones.
  void RemoveOld() {
    for (std::int32_t i = 0; i < oldCount_; ++i) OnceMoreOnFailure([&] { RemoveFirst(); });
  }

  // Deletes the new records written so far, as far as the handheld lets it; the failure that
  // made it necessary is the one to report, so failures here are dropped.
  void Undo() noexcept {
    DropFailure([this] {
      if (table_.State() == tsInsert || table_.State() == tsEdit) table_.Cancel();
      table_.SetRecordID(0);
    });
    for (std::int32_t id : added_) {
      DropFailure([&] { OnceMoreOnFailure([&] { table_.DeleteRecordById(id); }); });
    }
  }

 private:
  void RemoveFirst() {
    table_.SetRecordID(0);
    try {
      table_.SetRecNo(0);
    } catch (const Exception&) {
      if (table_.RecordID() == 0) throw;  // not read: its ID is unknown
    }
    const std::int32_t id = table_.RecordID();
    if (added_.contains(id)) {
      throw Exception("The records of the database are no longer in the order they were written");
    }
    // No record is current, so that deleting by ID never reads the record that follows.
    table_.SetRecordID(0);
    table_.DeleteRecordById(id);
  }

  ThskPalmRemoteTable& table_;
  std::int32_t oldCount_;
  std::unordered_set<std::int32_t> added_;
};

// Replaces the records of an open table by those that `writeNew` adds to the replacement.
template <typename WriteNew>
void ReplaceRecords(ThskPalmRemoteTable& table, WriteNew&& writeNew) {
  TRecordReplacement replacement(table);
  {
    const scope_fail undo([&] { replacement.Undo(); });
    writeNew(replacement);
  }
  replacement.RemoveOld();
}

}  // namespace

std::chrono::milliseconds TempoLimiteDownload =
    EnvironmentSeconds("KVR_HTTP_STALL_SECONDS", std::chrono::seconds(60));
std::chrono::milliseconds TempoTotalDownload =
    EnvironmentSeconds("KVR_HTTP_TOTAL_SECONDS", std::chrono::minutes(10));
std::size_t TamanhoMaximoDownload =
    EnvironmentBytes("KVR_HTTP_MAX_BYTES", std::size_t{64} * 1024 * 1024);

std::string NumeroParaTexto(std::int32_t Valor, std::int32_t Largura, std::int32_t Base,
                            bool Negativo, char Preenchimento) {
  if (Base < 2 || Base > 36) return {};
  constexpr const char* kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uint32_t magnitude =
      Valor < 0 ? 0u - static_cast<std::uint32_t>(Valor) : static_cast<std::uint32_t>(Valor);
  const auto base = static_cast<std::uint32_t>(Base);
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[magnitude % base]);
    magnitude /= base;
  } while (magnitude != 0);
  if (Negativo) digits.insert(digits.begin(), '-');
  // Largura counts one character more than the text gets.
  while (static_cast<std::int64_t>(digits.size()) < static_cast<std::int64_t>(Largura) - 1) {
    digits.insert(digits.begin(), Preenchimento);
  }
  return digits;
}

// The data module's stored form: the conduit's settings, the two tables with their field
// definitions, and the events wired to the module's handlers.
namespace {

stored::Item TextField(const char* name) {
  return stored::Item{{{"FieldName", name}, {"DataType", stored::Ident{"ptString"}}, {"Size", 0}}};
}

stored::Object TableForm(const char* objectName, const char* tableName,
                         std::initializer_list<const char*> fields) {
  stored::Items definitions;
  for (const char* field : fields) definitions.Items.push_back(TextField(field));
  return stored::Object{"ThskPalmRemoteTable",
                        objectName,
                        {{"FieldDefs.Alignment", 0},
                         {"FieldDefs.StrictFields", true},
                         {"FieldDefs", std::move(definitions)},
                         {"ReadOnly", false},
                         {"TableName", tableName},
                         {"CreatorID", "KVRA"},
                         {"TableType", "DATA"},
                         {"Version", 256},
                         {"Options", stored::Set{}},
                         {"CategoryFilter", -1},
                         {"CardNum", 0},
                         {"DbSaving", false}}};
}

const stored::Object& DadosForm() {
  static const stored::Object form{
      "TDados",
      "Dados",
      {},
      {stored::Object{"ThskPalmComponent",
                      "PalmComponent",
                      {{"ConduitName", "KavorandaVuzoz"},
                       {"ConduitVersion", "1.0"},
                       {"Priority", 3},
                       {"Directory", "Default"},
                       {"CreatorFile", "CondKavoraVuzoz.dll"},
                       {"Information", "Conduit Kavoranda Móvel"},
                       {"RemoteFile", "NoticiasKavorandaVuzoz.prc"},
                       {"CreatorID", "KVRA"},
                       {"OnConfigConduit", stored::Handler{"PalmComponentConfigConduit"}},
                       {"OnExecConduit", stored::Handler{"PalmComponentExecConduit"}},
                       {"OnRegisterConduit", stored::Handler{"PalmComponentRegisterConduit"}},
                       {"OnUnregisterConduit", stored::Handler{"PalmComponentUnregisterConduit"}}}},
       TableForm("PalmNoticias", "DBNotKvrnd",
                 {"Data", "Especialidade", "Numero", "Titulo", "Texto", "Bibliog"}),
       TableForm("PalmConfigs", "DBConfKvrnd",
                 {"Num", "Dado", "Versao", "Site", "Usuario", "Senha"})}};
  return form;
}

// The classes the stored form names: the module's own, on those of the component and the tables
// it holds.
const TClassRegistry& DadosClasses() {
  static const TClassRegistry registry = [] {
    TClassRegistry r({&PalmComponentClasses(), &PalmDbClasses()});
    r.Add<TDados>("TDados", "TDataModule")
        .Field("PalmComponent", &TDados::PalmComponent)
        .Field("PalmNoticias", &TDados::PalmNoticias)
        .Field("PalmConfigs", &TDados::PalmConfigs)
        .Method("PalmComponentExecConduit", &TDados::PalmComponentExecConduit)
        .Method("PalmComponentRegisterConduit", &TDados::PalmComponentRegisterConduit)
        .Method("PalmComponentUnregisterConduit", &TDados::PalmComponentUnregisterConduit)
        .Method("PalmComponentConfigConduit", &TDados::PalmComponentConfigConduit);
    return r;
  }();
  return registry;
}

}  // namespace

TDados::TDados(TComponent* owner) : TDataModule(owner) {
  SetName("Dados");
  ReadStoredForm(*this, DadosForm(), DadosClasses());
}

TDados::~TDados() = default;

void CreateDados(TComponent* application) {
  Dados = new TDados(application);
}

void FreeDados() noexcept {
  delete Dados;
  Dados = nullptr;
  PastaArquivos.clear();
  DataAnterior.clear();
  UsuarioLido.clear();
  SenhaLida.clear();
  DownloadLiberado = false;
  SiteBase.clear();
  DataNova.clear();
  VersaoPrograma = 0;
}

void TDados::PalmComponentExecConduit(const ThskSyncProperties* /*props*/) {
  std::uint32_t conduitHandle = 0;
  CheckSyncError(SyncRegisterConduit(&conduitHandle));

  // From here on, whatever fails: the wait window goes, then the registration ends.
  const scope_exit endRegistration([conduitHandle] { SyncUnRegisterConduit(conduitHandle); });

  PastaArquivos = IncludeTrailingPathDelimiter(ExtractFilePath(os::HostProgramFileName()));
  DataAnterior.clear();
  UsuarioLido.clear();
  SenhaLida.clear();

  std::unique_ptr<TfrmAguarde> window = std::make_unique<TfrmAguarde>(nullptr);
  const scope_exit forgetWindow([] { frmAguarde = nullptr; });
  frmAguarde = window.get();
  window->Show();

  try {
    InExceptionTree([&] {
      HotSyncLog("", slSyncStarted, false);
      Log("Atualização do módulo Kavoranda Móvel");
      Status("Obtendo novos dados a partir da Internet");
      VerificaConfiguracao();
      Status("Transferindo os dados para o Palmtop.");
      TransfereDados();
      Log(kFinalizada);
      Status(kFinalizada);
    });
  } catch (const Exception& failure) {
    Log(kLinhaErroExecucao + failure.Message());
  }
  HotSyncLog(GetPalmConduitName(), slSyncFinished, false);
}

void TDados::VerificaConfiguracao() {
  bool ok = true;
  WithTable(*PalmConfigs, [&] {
    if (!PalmConfigs->TableExists()) PalmConfigs->CreateTable();
    PalmConfigs->Open();
    try {
      InExceptionTree([&] {
        if (PalmConfigs->RecordCount() <= 0) {
          SiteBase = SitePadrao;
        } else {
          LeConfiguracao();
        }
      });
    } catch (const Exception& failure) {
      Log(kLinhaErroConfiguracao + failure.Message());
      ok = false;
    }
  });
  WithTable(*PalmNoticias, [&] {
    if (!PalmNoticias->TableExists()) PalmNoticias->CreateTable();
    PalmNoticias->Open();
    try {
      InExceptionTree([&] {
        if (PalmNoticias->RecordCount() > 0) PalmNoticias->First();
      });
    } catch (const Exception& failure) {
      Log(kLinhaErroConfiguracao + failure.Message());
      ok = false;
    }
  });
  DownloadLiberado = ok;
}

void TDados::LeConfiguracao() {
  PalmConfigs->First();
  DataAnterior = Field(*PalmConfigs, "Dado");
  // The stored program version must be a number; its value is not used.
  if (const std::string versao = Field(*PalmConfigs, "Versao"); !versao.empty()) {
    StrToInt(versao);
  }
  SiteBase = Field(*PalmConfigs, "Site");
  UsuarioLido = Field(*PalmConfigs, "Usuario");
  SenhaLida = Field(*PalmConfigs, "Senha");
}

// Nothing on the handheld changes before what replaces it is in hand: the configuration is
// rewritten from a saved structure file, the old news go only once the new ones are saved and
// read, and the data stamp of the structure file is stored only once its news are all on the
// handheld. Until then the first configuration record keeps the stamp it had, so that a HotSync
// that did not get everything tries again the next time.
void TDados::TransfereDados() {
  if (!DownloadLiberado) return;
  // What the structure file names is read from it below; nothing of an earlier run stays.
  DataNova.clear();
  VersaoPrograma = 0;

  const std::string copia = PastaArquivos + kCopiaEstrutura;
  {
    std::string estrutura;
    try {
      estrutura = PegaHtml(SiteBase + "/Estrut.txt");
    } catch (...) {
      Log(kSemInternet);
      return;
    }
    SalvaString(copia, estrutura);
  }  // the copy is what is read from here on

  std::int32_t registro1 = 0;
  {
    const TIniFile32 ini(copia);
    // A reply without the section "Versao" (a page of a portal or a proxy, a body cut off
    // before it) is no structure file: the copy shows what came, and nothing else changes.
    if (!ini.SectionExists("Versao")) {
      Log(kSemInternet);
      return;
    }
    WithTable(*PalmConfigs, [&] {
      PalmConfigs->Open();
      registro1 = GravaConfiguracao(ini);
    });
  }

  if (DataAnterior != DataNova || DataAnterior.empty()) {
    if (AtualizaNoticias() && DataNova != DataAnterior) GravaDataNova(registro1);
  } else {
    Log("As última versão das notícias já foi sincronizada.");
  }
}

std::int32_t TDados::GravaConfiguracao(const TIniFile32& Estrutura) {
  std::int32_t registro1 = 0;
  ReplaceRecords(*PalmConfigs, [&](TRecordReplacement& novos) {
    novos.Add([&] {
      VersaoPrograma = Estrutura.ReadInteger("Versao", "Programa", 1);
      DataNova = Estrutura.ReadString("Versao", "Data", "");
      // The new stamp waits for the news it announces (GravaDataNova).
      SetField(*PalmConfigs, "Dado", DataAnterior);
      SiteBase = Estrutura.ReadString("Versao", "Site", SitePadrao);
      SetField(*PalmConfigs, "Versao", IntToStr(VersaoPrograma));
      SetField(*PalmConfigs, "Num", IntToStr(Estrutura.ReadInteger("Versao", "NumTopicos", 0)));
      SetField(*PalmConfigs, "Site", SiteBase);
      SetField(*PalmConfigs, "Usuario", UsuarioLido);
      SetField(*PalmConfigs, "Senha", SenhaLida);
    });
    registro1 = PalmConfigs->RecordID();
    for (int topico = 1; topico <= 2; ++topico) {
      novos.Add([&] {
        NomesTopicos[static_cast<std::size_t>(topico)] =
            Estrutura.ReadString("Topicos", IntToStr(topico), "");
        SetField(*PalmConfigs, "Dado", NomesTopicos[static_cast<std::size_t>(topico)]);
      });
    }
  });
  return registro1;
}

namespace {

// Adds one news record for each item of a topic's news file.
void EscreveNoticias(ThskPalmRemoteTable& tabela, const TIniFile32& Noticias,
                     const std::string& Topico, TRecordReplacement& Novas) {
  // The field objects of the news table, looked up once for every record.
  ThskPalmField* data = tabela.FieldByName("Data");
  ThskPalmField* titulo = tabela.FieldByName("Titulo");
  ThskPalmField* especialidade = tabela.FieldByName("Especialidade");
  ThskPalmField* texto = tabela.FieldByName("Texto");
  ThskPalmField* bibliog = tabela.FieldByName("Bibliog");
  // Items from section "1" on, while their "Titulo" is not empty.
  for (std::int32_t item = 1;; ++item) {
    const std::string secao = IntToStr(item);
    std::string tituloLido = Noticias.ReadString(secao, "Titulo", "");
    if (tituloLido.empty()) break;
    Novas.Add([&] {
      data->SetAsString(Noticias.ReadString(secao, "Data", ""));
      titulo->SetAsString(tituloLido);
      especialidade->SetAsString(Topico);
      texto->SetAsString(Noticias.ReadString(secao, "Texto", ""));
      bibliog->SetAsString(Noticias.ReadString(secao, "Bibliog", ""));
    });
  }
}

}  // namespace

bool TDados::AtualizaNoticias() {
  // Every step that can fail before a record is written comes first for each topic: its
  // download, saving and reading its copy; the old news are deleted only once the topics read
  // are written. A topic's records are written as soon as it is read, so that no more than one
  // topic's text is held at a time. A failure that ends the update while a topic is saved or
  // read still lets the topics written before it replace the news; it is reported after that.
  std::optional<TRecordReplacement> novas;
  bool completa = true;
  std::exception_ptr falha;
  try {
    for (int topico = 1; topico <= 2; ++topico) {
      std::unique_ptr<TIniFile32> lido;
      try {
        lido = BaixaTopico(topico);
      } catch (...) {
        falha = std::current_exception();
        completa = false;
        break;  // the remaining topic is skipped
      }
      if (!lido) {
        completa = false;
        continue;
      }
      if (!novas) {
        PalmNoticias->Open();
        novas.emplace(*PalmNoticias);
      }
      const scope_fail undo([&] { novas->Undo(); });
      EscreveNoticias(*PalmNoticias, *lido, NomesTopicos[static_cast<std::size_t>(topico)], *novas);
    }
    if (novas) novas->RemoveOld();
  } catch (...) {
    DropFailure([this] { PalmNoticias->Close(); });
    // The failure that ended the downloads came first and is the one reported.
    if (!falha) throw;
    std::rethrow_exception(falha);
  }
  if (novas) PalmNoticias->Close();
  if (falha) std::rethrow_exception(falha);
  return completa;
}

std::unique_ptr<TIniFile32> TDados::BaixaTopico(int Topico) {
  Status("Baixando " + NomesTopicos[static_cast<std::size_t>(Topico)]);
  const std::string copia = PastaArquivos + kCopiaNoticias;
  {
    std::string noticias;
    try {
      noticias =
          PegaHtml(SiteBase + "/" + NumeroParaTexto(Topico, 4, 10, false, '0') + "/noticia.txt");
    } catch (...) {
      Log("A conexão com a internet foi interrompida e as notícias não foram atualizadas "
          "corretamente.");
      return nullptr;
    }
    SalvaString(copia, noticias);
  }  // the copy is what is read from here on
  if (!os::FileExists(copia)) {
    Log("Não foi possível localizar as notícias na Internet.");
    return nullptr;
  }
  return std::make_unique<TIniFile32>(copia);
}

void TDados::GravaDataNova(std::int32_t Registro) {
  WithTable(*PalmConfigs, [&] {
    PalmConfigs->Open();
    // The record was written in this run; should it be gone, the old stamp stays, so the next
    // HotSync brings the news again.
    if (!PalmConfigs->GotoRecordById(Registro)) return;
    PalmConfigs->Edit();
    PalmConfigs->SetRecordAttributes(0);
    SetField(*PalmConfigs, "Dado", DataNova);
    PalmConfigs->Post();
  });
}

std::string TDados::PegaHtml(const std::string& URL) {
  os::HttpGetOptions options;
  options.stallTimeout = TempoLimiteDownload;
  options.totalTimeout = TempoTotalDownload;
  options.maxBytes = TamanhoMaximoDownload;
  return os::HttpGet(URL, options);
}

void TDados::SalvaString(const std::string& FileName, const std::string& Content) {
  os::WriteWholeFile(FileName, Content);
}

void TDados::PalmComponentRegisterConduit(TObject* /*Sender*/) {
  Log("Conduit Kavoranda Móvel instalado.");
}

void TDados::PalmComponentUnregisterConduit(TObject* /*Sender*/, bool& /*RemoveDirs*/) {
  Log("Conduit Kavoranda Móvel desinstalado.");
}

void TDados::PalmComponentConfigConduit(ThskCfgConduitInfo& /*Data*/) {
  os::ShowMessageBox({"Este conduit não possui configuração no desktop", "Kavoranda Móvel",
                      os::MessageBoxIcon::None});
}
