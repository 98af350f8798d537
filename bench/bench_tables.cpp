// A remote table of 10,000 news records through the handheld simulator, as the news run's loops
// drive it: created, every record appended and posted, closed (which writes the file), opened
// again and every record read. Its floor: one write and one read of the database file.
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "desktop/HandheldSimulator.h"
#include "palmdb/hskPalmDb.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 10000;

// A news item of the usual size: date, topic, number, title, a text of some paragraphs,
// bibliography.
const std::vector<std::string> kNewsItem = {
    "15/03/2004",
    "Cardiologia",
    "",
    "Vacinação contra a gripe começa na próxima semana",
    std::string(1500, 'x'),
    "Ministério da Saúde, boletim 12/2004",
};

void DefineNewsFields(ThskPalmRemoteTable& table) {
  ThskPalmFieldDefs& defs = *table.FieldDefs();
  defs.BeginUpdate();
  for (std::size_t i = 0; i < kNewsItem.size(); ++i) {
    ThskPalmFieldDef* def = defs.Add();
    def->SetFieldName("Campo" + std::to_string(i + 1));
    def->SetDataType(ptString);
    def->SetSize(0);
  }
  defs.EndUpdate();
}

}  // namespace

int main() {
  bench::StartProgram();
  const std::string folder = bench::WorkFolder() + "/tables";
  fs::remove_all(folder);
  fs::create_directories(folder);
  TSimulatedSyncManager sync(folder);
  ThskPalmRemoteTable table(nullptr);
  table.SetTableName("DBNotKvrnd");
  table.SetCreatorID("KVRA");
  DefineNewsFields(table);
  const std::string path = sync.Handheld().DatabasePath("DBNotKvrnd");

  std::size_t bytes = 0;
  const bench::Work roundTrip{
      [&] {
        if (table.TableExists()) table.DeleteTable();
      },
      [&] {
        table.CreateTable();
        for (int r = 0; r < kRecords; ++r) {
          table.Append();
          for (std::size_t i = 0; i < kNewsItem.size(); ++i) {
            table.Fields()->Items(static_cast<std::int32_t>(i))->SetAsString(kNewsItem[i]);
          }
          table.Post();
        }
        table.Close();
        table.Open();
        table.First();
        while (!table.Eof()) {
          bytes += table.FieldByName("Campo5")->AsString().size();
          table.Next();
        }
        table.Close();
      }};
  bench::FileBytes file;
  const bench::Work roundTripOnce{[&] { file = bench::ReadWhole(path); },
                                  [&] {
                                    bench::WriteWhole(folder + "/floor.pdb", file.data.get(),
                                                      file.size);
                                    bytes += bench::ReadWhole(folder + "/floor.pdb").size;
                                  }};
  // The floor reads the table's file, so the table runs first.
  const std::vector<double> times = bench::ByTurns(7, {roundTrip, roundTripOnce});
  if (bytes == 0) bench::Fail("nothing was read");
  bench::Report("tables",
                "remote table: 10,000 news records appended, then read back; floor: one write "
                "and one read of its file",
                bench::Milliseconds(times[0]), bench::Milliseconds(times[1]), times[0] / times[1],
                {});
  return 0;
}
