// What the whole-HotSync tests of the news data module share: a site of the test's own on the
// loopback HTTP server ("/<suite>-<test>"), a simulated handheld, the stand-in HotSync log, and
// reading the handheld's databases back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "desktop/HandheldSimulator.h"
#include "desktop/PdbFile.h"
#include "tests/support/FakeHotSyncLog.h"
#include "tests/support/TempFolder.h"

using Rows = std::vector<std::vector<std::string>>;

// Lines of the HotSync log that the tests look for.
inline constexpr char kStart[] = "Atualização do módulo Kavoranda Móvel";
inline constexpr char kFinished[] = "Trasferência das notícias finalizada.";
inline constexpr char kUnchanged[] = "As última versão das notícias já foi sincronizada.";
inline constexpr char kNoInternet[] =
    "O módulo Kavoranda Móvel não foi atualizado porque a conexão com a Internet não está "
    "disponível.";
inline constexpr char kTopicFailed[] =
    "A conexão com a internet foi interrompida e as notícias não foram atualizadas corretamente.";

// The six texts of a record of either database.
std::vector<std::string> RecordTexts(const TPdbBytes& bytes);

class NewsHotSyncTest : public ::testing::Test {
 protected:
  NewsHotSyncTest();

  // Writes a file of this test's site, below site_.
  void Serve(const std::string& path, std::string_view content) const;
  // A served file answers as `fault` says (see http_server.py) until the fault is cleared.
  void SetFault(const std::string& path, const std::string& fault) const;
  void ClearFault(const std::string& path) const;
  void ClearFaults() const;
  // The requests made of this test's site, as paths below it.
  std::vector<std::string> Requested() const;

  // A database of the handheld: its file, its bytes, the file read, its records' texts.
  std::string DatabaseFile(const std::string& name) const;
  std::string DatabaseBytes(const std::string& name) const;
  TPdbDatabase Database(const std::string& name) const;
  Rows Records(const std::string& name) const;

  const std::string prefix_;  // the site's folder on the server
  const std::string site_;    // its URL
  TempFolder handheld_;
  TSimulatedSyncManager sync_{handheld_.Path()};
  FakeHotSyncLog log_;
};
