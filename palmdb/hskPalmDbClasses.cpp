// The table unit's classes as stored forms know them.
#include <string_view>
#include <utility>

#include "palmdb/hskPalmDb.h"

bool IdentToFieldType(std::string_view name, ThskPalmFieldType& type) {
  static constexpr std::pair<std::string_view, ThskPalmFieldType> kNames[] = {
      {"ptByte", ptByte},     {"ptWord", ptWord},         {"ptDate", ptDate},
      {"ptTime", ptTime},     {"ptDateTime", ptDateTime}, {"ptLong", ptLong},
      {"ptString", ptString}, {"ptInt64", ptInt64},       {"ptSingle", ptSingle},
      {"ptDouble", ptDouble}, {"ptCustom", ptCustom}};
  return FindIdent(kNames, name, type);
}

bool IdentToRemoteTableOption(std::string_view name, ThskPalmRemoteTableOption& option) {
  static constexpr std::pair<std::string_view, ThskPalmRemoteTableOption> kNames[] = {
      {"opShowSecret", opShowSecret},
      {"opArchived", opArchived},
      {"opModified", opModified},
      {"opStringsAlign", opStringsAlign},
      {"opNumAlign", opNumAlign}};
  return FindIdent(kNames, name, option);
}
