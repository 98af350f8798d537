#include "news/DataModule.h"

#include <cstdlib>
#include <memory>

#include "news/FormAguarde.h"
#include "news/IniFiles32.h"
#include "os/Dialogs.h"
#include "os/Files.h"
#include "os/Http.h"
#include "os/Module.h"
#include "palmdb/hskPalmSyncError.h"
#include "palmlibs/hskSyncMgr.h"
#include "rtl/FileNames.h"
#include "rtl/Forms.h"
#include "rtl/Streaming.h"

#ifndef KVR_SITE_PADRAO
#define KVR_SITE_PADRAO "http://noticias.kavoranda.example/noticiasPalm"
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

std::chrono::milliseconds InitialDownloadTimeLimit() {
  if (const char* text = std::getenv("KVR_HTTP_STALL_SECONDS"); text != nullptr) {
    std::int32_t seconds = 0;
    if (TryStrToInt(text, seconds) && seconds > 0) return std::chrono::seconds(seconds);
  }
  return std::chrono::seconds(60);
}

const char* const kCopiaEstrutura = "CofCondKvrMv.qzt";
const char* const kCopiaNoticias = "CofNotKvrMv.qzt";

const char* const kLinhaErroExecucao =
    "Erro durante sincronização do módulo Kavoranda Móvel. Mensagem original: ";
const char* const kLinhaErroConfiguracao =
    "Erro durante sincronização do \"Kavoranda Móvel\". Mensagem original: ";
const char* const kFinalizada = "Trasferência das notícias finalizada.";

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
  try {
    steps();
  } catch (...) {
    try {
      table.Close();
    } catch (...) {
    }
    throw;
  }
  table.Close();
}

std::string Field(ThskPalmRemoteTable& table, const char* name) {
  return table.FieldByName(name)->AsString();
}

void SetField(ThskPalmRemoteTable& table, const char* name, const std::string& value) {
  table.FieldByName(name)->SetAsString(value);
}

}  // namespace

std::chrono::milliseconds TempoLimiteDownload = InitialDownloadTimeLimit();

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

// The classes the stored form names, with the properties it sets.
TClassRegistry MakeDadosClasses() {
  TClassRegistry r(&FormClasses());
  r.Add<TDataModule>("TDataModule", "TComponent");

  r.Add<ThskPalmComponent>("ThskPalmComponent", "TComponent")
      .Property("ConduitName",
                [](ThskPalmComponent& c, const TStoredValue& v) { c.SetConduitName(v.AsText()); })
      .Property("ConduitVersion", [](ThskPalmComponent& c,
                                     const TStoredValue& v) { c.SetConduitVersion(v.AsText()); })
      .Property("Priority",
                [](ThskPalmComponent& c, const TStoredValue& v) { c.SetPriority(v.AsInteger()); })
      .Property("Directory",
                [](ThskPalmComponent& c, const TStoredValue& v) { c.SetDirectory(v.AsText()); })
      .Property("CreatorFile",
                [](ThskPalmComponent& c, const TStoredValue& v) { c.SetCreatorFile(v.AsText()); })
      .Property("Information",
                [](ThskPalmComponent& c, const TStoredValue& v) { c.SetInformation(v.AsText()); })
      .Property("RemoteFile",
                [](ThskPalmComponent& c, const TStoredValue& v) { c.SetRemoteFile(v.AsText()); })
      .Property("CreatorID",
                [](ThskPalmComponent& c, const TStoredValue& v) { c.SetCreatorID(v.AsText()); })
      .Event("OnConfigConduit", &ThskPalmComponent::OnConfigConduit)
      .Event("OnExecConduit", &ThskPalmComponent::OnExecConduit)
      .Event("OnRegisterConduit", &ThskPalmComponent::OnRegisterConduit)
      .Event("OnUnregisterConduit", &ThskPalmComponent::OnUnregisterConduit);

  r.Add<ThskPalmFieldDef>("ThskPalmFieldDef", "")
      .Property("FieldName",
                [](ThskPalmFieldDef& d, const TStoredValue& v) { d.SetFieldName(v.AsText()); })
      .Property("DataType",
                [](ThskPalmFieldDef& d, const TStoredValue& v) {
                  d.SetDataType(IdentValue<ThskPalmFieldType>(v, IdentToFieldType));
                })
      .Property("Size",
                [](ThskPalmFieldDef& d, const TStoredValue& v) { d.SetSize(v.AsInteger()); });

  r.Add<ThskPalmFieldDefs>("ThskPalmFieldDefs", "")
      .Property("Alignment",
                [](ThskPalmFieldDefs& d, const TStoredValue& v) {
                  if (v.AsInteger() < 0) RaiseInvalidPropertyValue();
                  d.SetAlignment(static_cast<std::uint32_t>(v.AsInteger()));
                })
      .Property("StrictFields", [](ThskPalmFieldDefs& d, const TStoredValue& v) {
        d.SetStrictFields(v.AsBoolean());
      });

  r.Add<ThskPalmRemoteTable>("ThskPalmRemoteTable", "TComponent")
      .Object("FieldDefs", "ThskPalmFieldDefs",
              [](ThskPalmRemoteTable& t) -> TPersistent& { return *t.FieldDefs(); })
      .Collection("FieldDefs",
                  [](ThskPalmRemoteTable& t) {
                    return StoredCollection(*t.FieldDefs(), "ThskPalmFieldDef");
                  })
      .Property("ReadOnly",
                [](ThskPalmRemoteTable& t, const TStoredValue& v) { t.SetReadOnly(v.AsBoolean()); })
      .Property("TableName",
                [](ThskPalmRemoteTable& t, const TStoredValue& v) { t.SetTableName(v.AsText()); })
      .Property("CreatorID",
                [](ThskPalmRemoteTable& t, const TStoredValue& v) { t.SetCreatorID(v.AsText()); })
      .Property("TableType",
                [](ThskPalmRemoteTable& t, const TStoredValue& v) { t.SetTableType(v.AsText()); })
      .Property("Version",
                [](ThskPalmRemoteTable& t, const TStoredValue& v) {
                  if (v.AsInteger() < 0 || v.AsInteger() > 0xFFFF) RaiseInvalidPropertyValue();
                  t.SetVersion(static_cast<std::uint16_t>(v.AsInteger()));
                })
      .Property("Options",
                [](ThskPalmRemoteTable& t, const TStoredValue& v) {
                  t.SetOptions(SetValue<ThskPalmRemoteTableOptions, ThskPalmRemoteTableOption>(
                      v, IdentToRemoteTableOption));
                })
      .Property("CategoryFilter",
                [](ThskPalmRemoteTable& t, const TStoredValue& v) {
                  if (v.AsInteger() < -128 || v.AsInteger() > 127) RaiseInvalidPropertyValue();
                  t.SetCategoryFilter(static_cast<std::int8_t>(v.AsInteger()));
                })
      .Property("CardNum",
                [](ThskPalmRemoteTable& t, const TStoredValue& v) {
                  if (v.AsInteger() < 0 || v.AsInteger() > 0xFFFF) RaiseInvalidPropertyValue();
                  t.SetCardNum(static_cast<std::uint16_t>(v.AsInteger()));
                })
      .Property("DbSaving", [](ThskPalmRemoteTable& t, const TStoredValue& v) {
        t.SetDbSaving(v.AsBoolean());
      });

  r.Add<TDados>("TDados", "TDataModule")
      .Field("PalmComponent", &TDados::PalmComponent)
      .Field("PalmNoticias", &TDados::PalmNoticias)
      .Field("PalmConfigs", &TDados::PalmConfigs)
      .Method("PalmComponentExecConduit", &TDados::PalmComponentExecConduit)
      .Method("PalmComponentRegisterConduit", &TDados::PalmComponentRegisterConduit)
      .Method("PalmComponentUnregisterConduit", &TDados::PalmComponentUnregisterConduit)
      .Method("PalmComponentConfigConduit", &TDados::PalmComponentConfigConduit);
  return r;
}

const TClassRegistry& DadosClasses() {
  static const TClassRegistry registry = MakeDadosClasses();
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
  struct EndRegistration {
    std::uint32_t handle;
    ~EndRegistration() {
      try {
        SyncUnRegisterConduit(handle);
      } catch (...) {
      }
    }
  } endRegistration{conduitHandle};

  PastaArquivos = IncludeTrailingPathDelimiter(ExtractFilePath(os::HostProgramFileName()));
  DataAnterior.clear();
  UsuarioLido.clear();
  SenhaLida.clear();

  std::unique_ptr<TfrmAguarde> window = std::make_unique<TfrmAguarde>(nullptr);
  struct ForgetWindow {
    ~ForgetWindow() { frmAguarde = nullptr; }
  } forgetWindow;
  frmAguarde = window.get();
  window->Show();

  try {
    HotSyncLog("", slSyncStarted, false);
    Log("Atualização do módulo Kavoranda Móvel");
    Status("Obtendo novos dados a partir da Internet");
    VerificaConfiguracao();
    Status("Transferindo os dados para o Palmtop.");
    TransfereDados();
    Log(kFinalizada);
    Status(kFinalizada);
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
      if (PalmConfigs->RecordCount() <= 0) {
        SiteBase = SitePadrao;
      } else {
        LeConfiguracao();
      }
    } catch (const Exception& failure) {
      Log(kLinhaErroConfiguracao + failure.Message());
      ok = false;
    }
  });
  WithTable(*PalmNoticias, [&] {
    if (!PalmNoticias->TableExists()) PalmNoticias->CreateTable();
    PalmNoticias->Open();
    try {
      if (PalmNoticias->RecordCount() > 0) PalmNoticias->First();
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

void TDados::TransfereDados() {
  if (!DownloadLiberado) return;
  // What the structure file names is read from it below; nothing of an earlier run stays.
  DataNova.clear();
  VersaoPrograma = 0;

  std::string estrutura;
  try {
    estrutura = PegaHtml(SiteBase + "/Estrut.txt");
  } catch (...) {
    Log("O módulo Kavoranda Móvel não foi atualizado porque a conexão com a Internet não está "
        "disponível.");
    return;
  }
  SalvaString(PastaArquivos + kCopiaEstrutura, estrutura);
  WithTable(*PalmConfigs, [&] {
    PalmConfigs->Open();
    GravaConfiguracao();
  });
  if (DataAnterior != DataNova || DataAnterior.empty()) {
    AtualizaNoticias();
  } else {
    Log("As última versão das notícias já foi sincronizada.");
  }
}

void TDados::GravaConfiguracao() {
  const std::string copia = PastaArquivos + kCopiaEstrutura;
  if (!os::FileExists(copia)) return;
  const TIniFile32 ini(copia);

  while (!PalmConfigs->Eof()) PalmConfigs->Delete();

  PalmConfigs->Append();
  VersaoPrograma = ini.ReadInteger("Versao", "Programa", 1);
  DataNova = ini.ReadString("Versao", "Data", "");
  SetField(*PalmConfigs, "Dado", DataNova);
  SiteBase = ini.ReadString("Versao", "Site", SitePadrao);
  SetField(*PalmConfigs, "Versao", IntToStr(VersaoPrograma));
  SetField(*PalmConfigs, "Num", IntToStr(ini.ReadInteger("Versao", "NumTopicos", 0)));
  SetField(*PalmConfigs, "Site", SiteBase);
  SetField(*PalmConfigs, "Usuario", UsuarioLido);
  SetField(*PalmConfigs, "Senha", SenhaLida);
  PalmConfigs->Post();
  PalmConfigs->Next();

  for (int topico = 1; topico <= 2; ++topico) {
    PalmConfigs->Append();
    NomesTopicos[static_cast<std::size_t>(topico)] =
        ini.ReadString("Topicos", IntToStr(topico), "");
    SetField(*PalmConfigs, "Dado", NomesTopicos[static_cast<std::size_t>(topico)]);
    PalmConfigs->Post();
    PalmConfigs->Next();
  }
}

void TDados::AtualizaNoticias() {
  WithTable(*PalmNoticias, [&] {
    PalmNoticias->Open();
    PalmNoticias->First();
    while (!PalmNoticias->Eof()) PalmNoticias->Delete();
    BaixaTopico(1);
    BaixaTopico(2);
  });
}

void TDados::BaixaTopico(int Topico) {
  const std::string& nome = NomesTopicos[static_cast<std::size_t>(Topico)];
  Status("Baixando " + nome);
  std::string noticias;
  try {
    noticias =
        PegaHtml(SiteBase + "/" + NumeroParaTexto(Topico, 4, 10, false, '0') + "/noticia.txt");
  } catch (...) {
    Log("A conexão com a internet foi interrompida e as notícias não foram atualizadas "
        "corretamente.");
    return;
  }
  const std::string copia = PastaArquivos + kCopiaNoticias;
  SalvaString(copia, noticias);
  if (!os::FileExists(copia)) {
    Log("Não foi possível localizar as notícias na Internet.");
    return;
  }
  const TIniFile32 ini(copia);
  if (ini.ReadString("1", "Titulo", "").empty()) return;
  for (std::int32_t item = 1;; ++item) {
    const std::string secao = IntToStr(item);
    PalmNoticias->Append();
    SetField(*PalmNoticias, "Data", ini.ReadString(secao, "Data", ""));
    SetField(*PalmNoticias, "Titulo", ini.ReadString(secao, "Titulo", ""));
    SetField(*PalmNoticias, "Especialidade", nome);
    SetField(*PalmNoticias, "Texto", ini.ReadString(secao, "Texto", ""));
    SetField(*PalmNoticias, "Bibliog", ini.ReadString(secao, "Bibliog", ""));
    PalmNoticias->Post();
    if (ini.ReadString(IntToStr(item + 1), "Titulo", "").empty()) break;
    PalmNoticias->Next();
  }
}

std::string TDados::PegaHtml(const std::string& URL) {
  os::HttpGetOptions options;
  options.stallTimeout = TempoLimiteDownload;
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
                      os::MessageBoxIcon::Information});
}
