// The news data module: the conduit component, the two handheld tables, and the run of one
// HotSync that brings the news of the Kavoranda Móvel service to the handheld.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "conduit/hskPalmComp.h"
#include "palmdb/hskPalmDb.h"
#include "rtl/Classes.h"

class TDados;
class TIniFile32;

// The default base URL of the downloads: the build's setting, which tests may change.
extern std::string SitePadrao;

// The values of one run. Every run sets each of them before it reads it.
extern std::string PastaArquivos;  // the host program's folder, with a separator at its end
extern std::string DataAnterior;   // the data stamp stored on the handheld before this run
extern std::string UsuarioLido;
extern std::string SenhaLida;
extern bool DownloadLiberado;
extern std::string SiteBase;
extern std::string DataNova;
extern std::int32_t VersaoPrograma;
extern std::array<std::string, 3> NomesTopicos;  // entries 1 and 2

// The limits of every download, each from its environment variable when that holds a positive
// number: how long a download may go without receiving anything (KVR_HTTP_STALL_SECONDS, 60
// seconds), how long it may take in all (KVR_HTTP_TOTAL_SECONDS, 10 minutes) and how many bytes
// its body may have (KVR_HTTP_MAX_BYTES, 64 MiB). Past any of them it fails.
extern std::chrono::milliseconds TempoLimiteDownload;
extern std::chrono::milliseconds TempoTotalDownload;
extern std::size_t TamanhoMaximoDownload;

// The data module while the library is loaded; made and freed by the library's start-up and
// close-down.
extern TDados* Dados;

class TDados : public TDataModule {
 public:
  // Builds the module from its stored form: the conduit component with the conduit's settings
  // and the two tables with their field definitions, the events wired to the handlers below.
  explicit TDados(TComponent* owner);
  ~TDados() override;

  ThskPalmComponent* PalmComponent = nullptr;
  ThskPalmRemoteTable* PalmNoticias = nullptr;
  ThskPalmRemoteTable* PalmConfigs = nullptr;

  // The event handlers.
  void PalmComponentExecConduit(const ThskSyncProperties* props);
  void PalmComponentRegisterConduit(TObject* Sender);
  void PalmComponentUnregisterConduit(TObject* Sender, bool& RemoveDirs);
  void PalmComponentConfigConduit(ThskCfgConduitInfo& Data);

  // The body of one HTTP GET of the URL; raises on every failure.
  std::string PegaHtml(const std::string& URL);
  // Creates the file (replacing it) with exactly the bytes of the content.
  void SalvaString(const std::string& FileName, const std::string& Content);

 private:
  void VerificaConfiguracao();
  void LeConfiguracao();
  void TransfereDados();
  // Rewrites the configuration from the structure file; answers the ID of its first record.
  std::int32_t GravaConfiguracao(const TIniFile32& Estrutura);
  // Replaces the news; answers whether every topic was downloaded, saved, read and written.
  bool AtualizaNoticias();
  // The reader of the topic's saved news file, or none when the topic failed (as logged).
  std::unique_ptr<TIniFile32> BaixaTopico(int Topico);
  // Stores DataNova in the first configuration record, the one of that ID.
  void GravaDataNova(std::int32_t Registro);
};

// Creates Dados, owned by the application object, and frees it again.
void CreateDados(TComponent* application);
void FreeDados() noexcept;

// A number as text in a base from 2 to 36, "-" in front when `Negativo`, padded in front with
// `Preenchimento` to Largura - 1 characters; empty for any other base.
std::string NumeroParaTexto(std::int32_t Valor, std::int32_t Largura, std::int32_t Base,
                            bool Negativo, char Preenchimento);
