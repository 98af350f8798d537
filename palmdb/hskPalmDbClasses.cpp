// The table unit's classes as stored forms know them.
#include <string_view>
#include <utility>

#include "palmdb/hskPalmDb.h"
#include "rtl/Streaming.h"

// Turns the names found in stored forms into this unit's classes, properties and enum values.
// MakePalmDbClasses fills a registry built on ComponentClasses, and PalmDbClasses hands out the
// one shared instance of it. The two identifier lookups here are given to that registry as
// converters, one for a definition's DataType and one for the table's Options.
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

namespace {

TClassRegistry MakePalmDbClasses() {
  // TComponent, named below as the base of the table, is not added here, so the registry needs the
  // component classes behind it.
  TClassRegistry r(&ComponentClasses());

  r.Add<ThskPalmFieldDef>("ThskPalmFieldDef", "")
      .Property("FieldName", &ThskPalmFieldDef::SetFieldName)
      .Property("DataType", &ThskPalmFieldDef::SetDataType, IdentToFieldType)
      .Property("Size", &ThskPalmFieldDef::SetSize);

  r.Add<ThskPalmFieldDefs>("ThskPalmFieldDefs", "")
      .Property("Alignment", &ThskPalmFieldDefs::SetAlignment)
      .Property("StrictFields", &ThskPalmFieldDefs::SetStrictFields);

  // FieldDefs is entered both as an object, for its own properties, and as a collection, for its
  // items. Both accessors return the table's existing definitions, so loading fills these in
  // place.
  r.Add<ThskPalmRemoteTable>("ThskPalmRemoteTable", "TComponent")
      .Object("FieldDefs", "ThskPalmFieldDefs",
              [](ThskPalmRemoteTable& t) -> TPersistent& { return *t.FieldDefs(); })
      .Collection("FieldDefs",
                  [](ThskPalmRemoteTable& t) {
                    // The item class name must match the one registered above for the single
                    // definition.
                    return StoredCollection(*t.FieldDefs(), "ThskPalmFieldDef");
                  })
      .Property("ReadOnly", &ThskPalmRemoteTable::SetReadOnly)
      .Property("TableName", &ThskPalmRemoteTable::SetTableName)
      .Property("CreatorID", &ThskPalmRemoteTable::SetCreatorID)
      .Property("TableType", &ThskPalmRemoteTable::SetTableType)
      .Property("Version", &ThskPalmRemoteTable::SetVersion)
      .Property("Options", &ThskPalmRemoteTable::SetOptions, IdentToRemoteTableOption)
      .Property("CategoryFilter", &ThskPalmRemoteTable::SetCategoryFilter)
      .Property("CardNum", &ThskPalmRemoteTable::SetCardNum)
      .Property("DbSaving", &ThskPalmRemoteTable::SetDbSaving);
  return r;
}

}  // namespace

const TClassRegistry& PalmDbClasses() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const TClassRegistry registry = MakePalmDbClasses();
  return registry;
}
