/*
 * Reads a model file into a ModelDef. The text is split into lines and parsed line by line: a
 * "KivModel 1" header, then "database" blocks holding "table" blocks, whose "field" and "nested"
 * lines (a nested line opens a block of its own) end at an "end" line. Next turns a line into
 * tokens, NextUntilEnd drives every block loop, and Fail throws an Exception that names the file
 * and a line. Names are converted from UTF-8 to GBK as they are read, and duplicates are compared
 * without ASCII case.
 */
#include "KivEngine/ModelFile.h"

#include <memory>
#include <sstream>
#include <vector>

#include "KivEngine/Messages.h"
#include "rtl/Exceptions.h"
#include "rtl/FileStream.h"
#include "rtl/Format.h"
#include "winport/Codepage.h"

namespace kivengine {

namespace {

// Checked after each field is added, so a table fails at its 256th field line.
constexpr size_t kMaxFields = 255;
// Far above any real model; keeps a stray file from being read whole.
constexpr int64_t kMaxModelFileSize = 16 << 20;

class Parser {
 public:
  Parser(const std::string& text, const std::string& fileName) : FFileName(fileName) {
    // getline splits only at '\n'; a '\r' left by CRLF line ends is whitespace to the word split
    // in Next, so it never reaches a token.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) FLines.push_back(line);
    // Strips those three leading bytes from the first line only, so that its first token can
    // compare equal to "KivModel".
    if (!FLines.empty() && FLines[0].rfind("\xEF\xBB\xBF", 0) == 0) FLines[0].erase(0, 3);
  }

  ModelDef Parse() {
    // The first line with tokens must be exactly "KivModel <version>", and only version "1" is
    // accepted.
    if (!Next() || FTokens.size() != 2 || FTokens[0] != "KivModel") Fail(SModelNoHeader);
    if (FTokens[1] != "1") Fail(Format(SModelBadVersion, Name(1)));
    ModelDef model;
    std::vector<std::string> names;
    // Every later top-level line must open a database; two databases whose names differ only in
    // ASCII case fail.
    while (Next()) {
      if (FTokens[0] != "database" || FTokens.size() != 2) Fail(Format(SModelUnexpected, Name(0)));
      DatabaseDef database{Name(1), {}};
      CheckUnique(names, database.Name);
      std::vector<std::string> tables;
      // The list of table names is per database, so two databases may hold tables of the same
      // name.
      while (NextUntilEnd()) {
        if (FTokens[0] != "table") Fail(Format(SModelUnexpected, Name(0)));
        auto table = ParseTable();
        CheckUnique(tables, table->Name);
        database.Tables.push_back(std::move(table));
      }
      model.Databases.push_back(std::move(database));
    }
    return model;
  }

 private:
  // A "table" or "nested" line and its block: "<word> <name> key <field>".
  std::shared_ptr<const TableDef> ParseTable(int depth = 0) {
    // For example "table Orders key Id" has four tokens. Depth is checked before the block is
    // read: a top-level table is depth 0, so 32 levels of nesting pass and the 33rd fails.
    if (FTokens.size() != 4 || FTokens[2] != "key") Fail(Format(SModelBadLine, Name(0)));
    if (depth > kMaxNesting) Fail(SModelTooDeep);
    auto table = std::make_shared<TableDef>();
    table->Name = Name(1);
    const std::string keyName = Name(3);
    // Kept so that an error about the key points at the table's header line, not at its "end".
    const int startLine = FLine;
    while (NextUntilEnd()) {
      FieldDef field;
      if (FTokens[0] == "field") {
        // Takes either "field <name> <type>" or "field <name> <type> kind <n>".
        if (FTokens.size() != 3 && !(FTokens.size() == 5 && FTokens[3] == "kind"))
          Fail(Format(SModelBadLine, Name(0)));
        field.Name = Name(1);
        field.DataType = DataType(FTokens[2]);
        if (FTokens.size() == 5) field.Kind = Kind(FTokens[4]);
      } else if (FTokens[0] == "nested") {
        // The nested table's name becomes the field's name, so AddField rejects it when it matches
        // a sibling field.
        field.Nested = ParseTable(depth + 1);
        field.Name = field.Nested->Name;
        field.Kind = KivFieldKindTable;
      } else {
        Fail(Format(SModelUnexpected, Name(0)));
      }
      // Copied because the field is moved into AddField, and the message needs its name
      // afterwards.
      const std::string name = field.Name;
      if (!table->AddField(std::move(field))) Fail(Format(SModelDuplicateName, name));
      if (table->Fields.size() > kMaxFields) Fail(Format(SModelTooManyFields, table->Name));
    }
    // Looked up after the whole block, so the key field may be declared anywhere in it; it must be
    // a non-table field of the Integer class.
    table->KeyField = table->FieldIndex(keyName);
    if (table->KeyField < 0) Fail(Format(SModelBadKey, keyName, table->Name), startLine);
    const FieldDef& key = table->Fields[table->KeyField];
    if (key.Kind == KivFieldKindTable || ClassOfDataType(key.DataType) != ValueClass::Integer)
      Fail(Format(SModelBadKey, keyName, table->Name), startLine);
    return table;
  }

  // Moves to the next line with tokens; false at the end of the text.
  bool Next() {
    while (FLine < static_cast<int>(FLines.size())) {
      const std::string& line = FLines[FLine++];
      // Everything from '#' on is dropped, so a '#' inside a word cuts that word short too.
      std::istringstream words(line.substr(0, line.find('#')));
      FTokens.clear();
      for (std::string word; words >> word;) FTokens.push_back(word);
      if (!FTokens.empty()) return true;
    }
    return false;
  }

  // Moves to the next line of a block; false at its "end".
  bool NextUntilEnd() {
    // Running out of lines inside a block is an error, and "end" must stand alone on its line.
    if (!Next()) Fail(SModelNoEnd);
    if (FTokens[0] != "end") return true;
    if (FTokens.size() != 1) Fail(Format(SModelBadLine, Name(0)));
    return false;
  }

  std::string Name(size_t token) const { return Utf8ToGbk(FTokens[token]); }

  int32_t DataType(const std::string& word) const {
    // The loop index is the type code: "integer" folds to "INTEGER", which matches
    // kDataTypeWords[2], so the code is 2.
    for (int32_t type = 0; type < KivDataTypeCount; ++type)
      if (FoldName(word) == FoldName(kDataTypeWords[type])) return type;
    Fail(Format(SModelBadType, Utf8ToGbk(word)));
  }

  uint8_t Kind(const std::string& word) const {
    size_t used = 0;
    int kind = -1;
    try {
      // A failed stoi leaves kind at -1, which is rejected below; used must cover the whole word,
      // so "4x" (used 1) fails. The table kind is refused here because only nested lines may give
      // it.
      kind = std::stoi(word, &used);
    } catch (const std::exception&) {
    }
    if (used != word.size() || kind < 0 || kind > 255 || kind == KivFieldKindTable)
      Fail(Format(SModelBadKind, Utf8ToGbk(word)));
    return static_cast<uint8_t>(kind);
  }

  void CheckUnique(std::vector<std::string>& names, const std::string& name) const {
    for (const std::string& seen : names)
      if (FoldName(seen) == FoldName(name)) Fail(Format(SModelDuplicateName, name));
    names.push_back(name);
  }

  [[noreturn]] void Fail(const std::string& detail, int line = -1) const {
    // A negative line means the current line, which after Next is the 1-based number of the line
    // just read.
    throw Exception(Format(SModelError, FFileName, line < 0 ? FLine : line, detail));
  }

  std::string FFileName;
  std::vector<std::string> FLines;
  std::vector<std::string> FTokens;
  int FLine = 0;  // 1-based number of the current line
};

}  // namespace

ModelDef ParseModel(const std::string& text, const std::string& fileName) { return Parser(text, fileName).Parse(); }

ModelDef LoadModelFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  if (file.Size() > kMaxModelFileSize) throw Exception(Format(SModelError, fileName, 0, SModelTooLarge));
  std::string text(static_cast<size_t>(file.Size()), '\0');
  // The cast to int32_t cannot overflow, since the size check keeps the text under 16 MB.
  file.ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
  return ParseModel(text, fileName);
}

}  // namespace kivengine
