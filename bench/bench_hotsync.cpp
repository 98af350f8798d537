// A whole HotSync of the news run with 2 topics of 20,000 items each: the structure file and the
// two news files come from the loopback HTTP server, and every record goes into the handheld
// simulator. Each iteration starts from a handheld without news, so every item is written.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/HandheldSimulator.h"
#include "news/DataModule.h"
#include "tests/support/FakeHotSyncLog.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kItems = 20000;

std::string NewsFile(int topic) {
  std::string text;
  for (int item = 1; item <= kItems; ++item) {
    const std::string n = std::to_string(item);
    text += "[" + n + "]\r\nData=27/12/2006\r\nTitulo=Notícia " + n + " do tópico " +
            std::to_string(topic) + "\r\nTexto=Texto da notícia " + n +
            ", com algumas frases de conteúdo para que o registro tenha o tamanho de um "
            "texto de verdade.\r\nBibliog=Revista " +
            n + "\r\n";
  }
  return text;
}

// The loopback server of the tests, started for the benchmark's run.
class Server {
 public:
  Server() {
    setenv("KVR_HTTP_SERVER_DIR", state_.Path().c_str(), 1);
    Command("start");
  }
  ~Server() { Command("stop"); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

 private:
  void Command(const char* verb) {
    // exec: the server watches the process that started it, which must be this program.
    const std::string command = std::string("exec python3 '") + KVR_HTTP_SERVER_SCRIPT + "' " +
                                verb + " --state '" + state_.Path() + "' >/dev/null";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "http server %s failed\n", verb);
  }

  TempFolder state_;
};

void BM_FullHotSync(benchmark::State& state) {
  Server server;
  const std::string site = http_test::BaseUrl() + "/noticiasPalm";
  http_test::WriteServedFile(
      "noticiasPalm/Estrut.txt",
      "[Versao]\r\nPrograma=1\r\nData=2006-12-27\r\nSite=" + site +
          "\r\nNumTopicos=2\r\n[Topicos]\r\n1=Cardiologia\r\n2=Nutrição\r\n");
  http_test::WriteServedFile("noticiasPalm/001/noticia.txt", NewsFile(1));
  http_test::WriteServedFile("noticiasPalm/002/noticia.txt", NewsFile(2));
  SitePadrao = site;

  TempFolder handheld;
  TSimulatedSyncManager sync(handheld.Path());
  FakeHotSyncLog log;
  auto dados = std::make_unique<TDados>(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(handheld.File(DatabaseFileName("DBConfKvrnd")).c_str());
    std::remove(handheld.File(DatabaseFileName("DBNotKvrnd")).c_str());
    log.Clear();
    state.ResumeTiming();
    // A run that did not get through logs more than its start, title, end line and end entry.
    const std::int32_t result = OpenConduit(nullptr, nullptr);
    if (result != 0 || log.Entries().size() != 4) {
      std::fprintf(stderr, "OpenConduit answered %d; HotSync log:\n", static_cast<int>(result));
      for (const LogEntry& entry : log.Entries())
        std::fprintf(stderr, "  %s\n", entry.text.c_str());
      state.SkipWithError("the HotSync did not get through");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * kItems);
}
BENCHMARK(BM_FullHotSync)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
