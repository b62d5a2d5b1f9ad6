/*
 * Builds small rate libraries on disk for the reader tests and reads the JSON results they
 * produce. Register writes a catalogue key that points a BQID at a folder. Library appends block
 * bytes to its data files, each with an index record whose offset is the data file's size just
 * before the append. Record encodes fields using layouts that are asked of the engine itself, once
 * per program, by opening a throwaway library built on the template model. RowCounts and Column
 * then pick the UserBQItemDB tables out of a load result.
 */
#include "tests/RateIntf/RateLibraryFixture.h"

#include <cstring>

#include "archive/QuarnZipFile.h"

namespace ratetest {

namespace {

constexpr const char* kCatalogue = "SoftWare\\Velmora\\RateBQs\\";

// ASSERT_EQ in a void helper returns only from the helper, so a failed write is recorded while
// Register goes on to write the remaining values.
void PutValue(HKEY key, const char* name, DWORD type, const std::string& data) {
  ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
}

}  // namespace

void Register(const std::string& keyName, int32_t bqid, const std::string& folder) {
  HKEY key = nullptr;
  // RegCreateKeyExA also opens an existing key, so registering the same keyName again overwrites
  // its values, folder included.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kCatalogue + keyName).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size passed is data.size(), so REG_SZ strings carry their terminating null explicitly.
  // DWORD values are the four little-endian bytes from Le32.
  PutValue(key, "库类型", REG_SZ, std::string("清单") + '\0');
  PutValue(key, "地区", REG_SZ, std::string("R") + '\0');
  PutValue(key, "期名称", REG_SZ, std::string("P") + '\0');
  PutValue(key, "PathName", REG_SZ, folder + '\0');
  PutValue(key, "BQID", REG_DWORD, Le32(bqid));
  PutValue(key, "RegionID", REG_DWORD, Le32(1));
  PutValue(key, "PeriodID", REG_DWORD, Le32(1));
  RegCloseKey(key);
}

namespace {

IntfPtr<IRateBQ> EntryOf(int32_t bqid) {
  IntfPtr<IRateBQs> catalogue;
  GetTarviksEntry()(catalogue);
  IntfPtr<IRateBQ> entry;
  catalogue->ItemByBQID(bqid, entry);
  return entry;
}

// Registers under its own key and BQID 999999, so it does not replace the "lib" entry with BQID 1
// that NewLibrary uses.
std::map<std::string, TableLayout> ReadLayouts() {
  ScratchFolder temp;
  const std::string folder = temp.Path().string() + "/lib";
  Library library(folder);
  library.CreateFiles();
  std::filesystem::copy_file(TemplateFile(), folder + "/Templ_BQ.Kiv");
  Register("layout", 999999, folder);
  std::map<std::string, TableLayout> layouts;
  {
    IntfPtr<IRateBQDBReader> reader;
    EntryOf(999999)->OpenReader(reader);
    IntfPtr<IKivModel> model;
    reader->TemplateModel(model);
    IntfPtr<IKivDatabase> database;
    model->DatabaseByName("UserBQItemDB", database);
    IntfPtr<IKivTables> tables;
    database->Tables(tables);
    for (const char* name :
         {"BQItem", "Resource", "LMMDetail", "MixResLMMDetail", "NormItem", "ConvInfo", "BQSpec", "BQWorkScope"}) {
      IntfPtr<IKivTable> table;
      tables->TableByName(name, table);
      IntfPtr<IKivRecord> record;
      table->NewRecord(record);
      TableLayout& layout = layouts[name];
      for (int i = 0; i < record->FieldCount(); ++i) {
        IntfPtr<IKivField> field;
        record->Fields(i, field);
        // Only the type bits and the field kind are kept; Record needs nothing else to encode a
        // field.
        layout.push_back({field->DataType() & KivDataTypeMask, field->FieldKind()});
      }
    }
  }
  return layouts;
}

// For example, value 5 becomes 01 '5' as a short string, 01 00 00 00 '5' as a string or memo, and
// 05 00 00 00 by default. Double, currency and date-time values become an eight-byte double.
void AppendValue(std::string& out, int32_t dataType, int32_t value) {
  const std::string text = std::to_string(value);
  switch (dataType) {
    case KivDataTypeShortString: out += Short(text); break;
    case KivDataTypeBoolean: case KivDataTypeShortInt: case KivDataTypeByte: out += static_cast<char>(value); break;
    case KivDataTypeSmallInt: case KivDataTypeWord: AppendLE(out, static_cast<int16_t>(value)); break;
    case KivDataTypeDouble: case KivDataTypeCurrency: case KivDataTypeDateTime:
      AppendLE(out, static_cast<double>(value));
      break;
    case KivDataTypeString: case KivDataTypeMemo: out += Le32(static_cast<int32_t>(text.size())) + text; break;
    default: out += Le32(value);
  }
}

// The tables of "UserBQItemDB" in a result; a result without them throws.
const Json& UserTables(const Json& document) {
  for (const Json& database : document.at("databases"))
    if (database.at("name") == "UserBQItemDB") return database.at("tables");
  throw std::runtime_error("the result holds no UserBQItemDB");
}

}  // namespace

const TableLayout& LayoutOf(const std::string& table) {
  // A static local is filled on first use only, so the layouts are read once per program, by the
  // first test that encodes a record.
  static const std::map<std::string, TableLayout> layouts = ReadLayouts();
  return layouts.at(table);
}

// For each field in layout order, a set field writes flag 0 followed by its value, and an unset
// one writes the null flag, plus bit 3 when the kind is tracked. Text-kind fields then get a
// four-byte zero in both cases.
Block& Block::Record(const std::string& table, const Values& values) {
  const TableLayout& layout = LayoutOf(table);
  for (int i = 0; i < static_cast<int>(layout.size()); ++i) {
    const uint8_t kind = layout[i].Kind;
    auto value = values.find(i);
    if (value != values.end()) {
      FBytes += '\0';
      AppendValue(FBytes, layout[i].DataType, value->second);
    } else {
      FBytes += static_cast<char>(kind == KivFieldKindTracked ? KivFieldFlagNull | KivFieldFlagBit3 : KivFieldFlagNull);
    }
    if (kind == KivFieldKindText) FBytes += Le32(0);
  }
  return *this;
}

std::string BillBlock(int32_t key, const std::vector<Norm>& norms) {
  Block block;
  // The two zero counts are the bill's specifications and work scopes, since BQSpec records follow
  // the first count. The third count gives the number of norms.
  block.Record("BQItem", {{kKey, key}}).Count(0).Count(0).Count(static_cast<int32_t>(norms.size()));
  for (const Norm& norm : norms) {
    block.Record("NormItem", {{kKey, norm.Key}}).Count(static_cast<int32_t>(norm.Lines.size()));
    for (auto [line, resID] : norm.Lines) block.Record("LMMDetail", {{kKey, line}, {kLineResID, resID}});
    // Each norm ends with a zero conversion count.
    block.Count(0);
  }
  return block.Bytes();
}

std::string ResourceBlock(int32_t resID, const std::vector<std::pair<int32_t, int32_t>>& components) {
  Block block;
  block.Record("Resource", {{kKey, resID}}).Count(static_cast<int32_t>(components.size()));
  for (auto [component, used] : components)
    block.Record("MixResLMMDetail", {{kKey, component}, {kMasterResID, resID}, {kLineResID, used}});
  return block.Bytes();
}

std::string ZipBlock(const std::string& plain, const std::string& password) {
  IntfPtr<IZipFile> zip;
  CreateZipFile(password, zip);
  IntfPtr<IZipFileEntry> entry;
  // A single entry named "BQ" holds the plain block.
  zip->AddBuffer("BQ", plain.data(), static_cast<int32_t>(plain.size()), entry);
  TMemoryStream stream;
  zip->SaveToStream(&stream);
  return std::string(static_cast<const char*>(stream.Memory()), stream.Size());
}

Library::Library(const std::string& folder) : FFolder(folder) {}

void Library::CreateFiles() {
  std::filesystem::create_directories(FFolder);
  for (const char* name : {"Resource.idx", "Resource.data", "RateBQ.Index", "RateBQ.data"}) WriteFile(File(name), "");
}

void Library::AddIndexRecord(int32_t bqKey, int32_t groupKey, const std::string& code9, const std::string& code,
                             int32_t offset, int32_t length) {
  // With one-character codes a record is 4+2+4+4+2+4+4 = 24 bytes, which the group-bucket test
  // relies on.
  AppendFile(File("RateBQ.Index"), Le32(0) + Short(code9) + Le32(bqKey) + Le32(groupKey) + Short(code) +
                                       Le32(offset) + Le32(length));
}

void Library::AddRawBill(int32_t bqKey, int32_t groupKey, const std::string& code9, const std::string& code,
                         const std::string& bytes) {
  // Taking the size before appending makes the index extent cover exactly the bytes written next.
  const int32_t offset = static_cast<int32_t>(std::filesystem::file_size(File("RateBQ.data")));
  AppendFile(File("RateBQ.data"), bytes);
  AddIndexRecord(bqKey, groupKey, code9, code, offset, static_cast<int32_t>(bytes.size()));
}

void Library::AddBill(int32_t bqKey, int32_t groupKey, const std::string& code9, const std::string& code,
                      const std::string& plain, const std::string& password) {
  AddRawBill(bqKey, groupKey, code9, code, ZipBlock(plain, password));
}

void Library::AddResource(int32_t resID, const std::string& plain) {
  const int32_t offset = static_cast<int32_t>(std::filesystem::file_size(File("Resource.data")));
  AppendFile(File("Resource.data"), plain);
  // A resource index record is 12 bytes: id, offset and length.
  AppendFile(File("Resource.idx"), Le32(resID) + Le32(offset) + Le32(static_cast<int32_t>(plain.size())));
}

// Always looks up BQID 1, the id that NewLibrary registers.
IntfPtr<IRateBQ> Library::Entry() const { return EntryOf(1); }

IntfPtr<IRateBQDBReader> Library::Open() const {
  IntfPtr<IRateBQDBReader> reader;
  Entry()->OpenReader(reader);
  return reader;
}

std::map<std::string, size_t> RowCounts(const std::string& result) {
  std::map<std::string, size_t> counts;
  const Json document = ParseJson(result);
  for (const Json& table : UserTables(document)) counts[table.at("name")] = table.at("records").size();
  return counts;
}

std::vector<int32_t> Column(const std::string& result, const std::string& table, const std::string& field) {
  std::vector<int32_t> column;
  const Json document = ParseJson(result);
  for (const Json& t : UserTables(document))
    if (t.at("name") == table)
      for (const Json& record : t.at("records")) column.push_back(record.at(field).get<int32_t>());
  return column;
}

void ReaderTest::SetUp() {
  // Stops each test early when the engine library or its entry point could not be resolved.
  ASSERT_NE(GetTarviksEntry(), nullptr);
  FTemp = std::make_unique<ScratchFolder>();
  FScratch = FTemp->Path().string();
}

void ReaderTest::TearDown() { FTemp.reset(); }

Library ReaderTest::NewLibrary(const std::string& name) {
  Library library(FScratch + "/" + name);
  library.CreateFiles();
  // Every NewLibrary call registers under key "lib" with BQID 1, so a second call points the same
  // entry at the newer folder.
  Register("lib", 1, library.Folder());
  return library;
}

}  // namespace ratetest
