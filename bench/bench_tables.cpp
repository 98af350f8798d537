// The record codec on the records the news run writes (six texts of variable length), and a
// table of 10,000 such records written and read back through the handheld simulator.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "desktop/HandheldSimulator.h"
#include "palmdb/hskPalmDb.h"

namespace {

namespace fs = std::filesystem;

// A news item of the usual size: date, topic, title, a text of some paragraphs, bibliography.
const std::vector<std::string> kNewsItem = {
    "15/03/2004",
    "1",
    "Vacinação contra a gripe começa na próxima semana",
    std::string(1200, 'x'),
    "Ministério da Saúde, boletim 12/2004",
    "",
};

void DefineNewsFields(ThskPalmRemoteTable& table) {
  ThskPalmFieldDefs& defs = *table.FieldDefs();
  defs.BeginUpdate();
  for (int i = 0; i < 6; ++i) {
    ThskPalmFieldDef* def = defs.Add();
    def->SetFieldName("Campo" + std::to_string(i + 1));
    def->SetDataType(ptString);
    def->SetSize(0);
  }
  defs.EndUpdate();
}

// A news table whose codec the benchmark drives directly.
class TCodecTable : public ThskPalmRemoteTable {
 public:
  TCodecTable() : ThskPalmRemoteTable(nullptr) {
    DefineNewsFields(*this);
    SetDbSaving(true);
    for (std::size_t i = 0; i < kNewsItem.size(); ++i) {
      SetFieldValue(static_cast<std::int32_t>(i), Variant(kNewsItem[i]));
    }
  }
  using ThskPalmRemoteTable::LocalToRemoteRecord;
  using ThskPalmRemoteTable::RemoteToLocalRecord;
  using ThskPalmRemoteTable::Values;
};

void BM_EncodeNewsRecord(benchmark::State& state) {
  TCodecTable table;
  for (auto _ : state) {
    std::vector<std::uint8_t> record = table.LocalToRemoteRecord();
    benchmark::DoNotOptimize(record.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(table.LocalToRemoteRecord().size()));
}
BENCHMARK(BM_EncodeNewsRecord);

void BM_DecodeNewsRecord(benchmark::State& state) {
  TCodecTable table;
  const std::vector<std::uint8_t> record = table.LocalToRemoteRecord();
  for (auto _ : state) {
    table.RemoteToLocalRecord(record.data(), static_cast<std::int32_t>(record.size()));
    benchmark::DoNotOptimize(table.Values().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(record.size()));
}
BENCHMARK(BM_DecodeNewsRecord);

// Creates the database, appends and posts every record, closes (which writes the file), opens
// it again and reads every record, as the news run's loops do.
void BM_WriteThenRead10000Records(benchmark::State& state) {
  const auto records = static_cast<int>(state.range(0));
  std::random_device random;
  const fs::path folder =
      fs::temp_directory_path() / ("kvr_bench_tables_" + std::to_string(random()));
  fs::create_directories(folder);
  {
    TSimulatedSyncManager sync(folder.string());
    ThskPalmRemoteTable table(nullptr);
    table.SetTableName("DBNotKvrnd");
    table.SetCreatorID("KVRA");
    DefineNewsFields(table);
    for (auto _ : state) {
      table.CreateTable();
      for (int r = 0; r < records; ++r) {
        table.Append();
        for (int i = 0; i < 6; ++i) {
          table.Fields()->Items(i)->SetAsString(kNewsItem[static_cast<std::size_t>(i)]);
        }
        table.Post();
      }
      table.Close();

      table.Open();
      std::size_t bytes = 0;
      table.First();
      while (!table.Eof()) {
        bytes += table.FieldByName("Campo4")->AsString().size();
        table.Next();
      }
      table.Close();
      if (bytes != kNewsItem[3].size() * static_cast<std::size_t>(records)) {
        state.SkipWithError("the records did not read back");
        break;
      }
      table.DeleteTable();
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * records);
}
BENCHMARK(BM_WriteThenRead10000Records)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
