/*
 * Turns a JSON source of resources and bills into a rate library folder of four files:
 * Resource.idx, Resource.data, RateBQ.Index and RateBQ.data. Each top-level record and its child
 * arrays are encoded, table by table, into one block. A resource block goes to its data file as it
 * is, while a bill block is first wrapped in a zip archive made with the password, and an index
 * entry records where each block lies and how long it is. WriteRateLibrary drives the order: the
 * constructor, every AddResource, every AddBill, then Finish, which checks cross references and
 * repeated child keys before renaming the temporary files into place.
 */
#include "tools/ratebq-build/RateLibraryWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

#include "archive/QuarnZipFile.h"
#include "rtl/LittleEndian.h"
#include "tools/Utf8Path.h"
#include "winport/Codepage.h"

namespace {

// A one-byte length followed by the bytes; the limit of 255 keeps the length within that byte.
void AppendShortString(std::string& out, const std::string& text, const char* what) {
  if (text.size() > 255) throw SourceError(std::string(what) + " is longer than 255 bytes");
  out += static_cast<char>(text.size());
  out += text;
}

// Looks only in the data set named kRateDatabaseName, comparing folded names. If that data set
// lacks the table, the search fails there instead of trying a later data set of the same name.
const kivengine::TableDef& FindTable(const kivengine::ModelDef& model, const char* name) {
  for (const kivengine::DatabaseDef& database : model.Databases) {
    if (kivengine::FoldName(database.Name) != kivengine::FoldName(kRateDatabaseName)) continue;
    for (const auto& table : database.Tables)
      if (kivengine::FoldName(table->Name) == kivengine::FoldName(name)) return *table;
    throw SourceError(std::string("the model's data set ") + kRateDatabaseName + " has no table " + name);
  }
  throw SourceError(std::string("the model has no data set ") + kRateDatabaseName);
}

// A missing member and a null one both give null, which callers take as no records; any other
// value that is not an array is an error.
const Json* ChildArray(const Json& record, const char* member) {
  const Json* children = JsonMember(record, member);
  if (children && !children->is_null() && !children->is_array())
    throw SourceError(std::string("\"") + member + "\" must be an array");
  return children && !children->is_null() ? children : nullptr;
}

// "bill 3 (BQItemID 17)": a record by its number in the source and, when the
// source gives it, its key.
std::string Describe(const char* what, size_t number, const Json& record, const kivengine::TableDef& table) {
  // keyName comes from the model in GBK, so it is converted before it goes into the UTF-8 message.
  std::string text = std::string(what) + " " + std::to_string(number);
  const std::string keyName = table.Fields[table.KeyField].Name;
  // Every member whose folded name matches the key field and holds an integer appends the key to
  // the text.
  for (const auto& [name, value] : record.items())
    if (value.is_number_integer() && kivengine::FoldName(name) == kivengine::FoldName(keyName))
      text += " (" + GbkToUtf8(keyName) + " " + std::to_string(value.get<int64_t>()) + ")";
  return text;
}

}  // namespace

// One table of the data set: its encoder, the numbering of left-out keys and
// the keys given so far.
class RateLibraryWriter::Table {
 public:
  // children names the members of a record that hold child arrays and is handed to Resolve with
  // every record. linkField, when given, is the field carrying the parent's key, and uniqueKeys
  // makes the table collect its keys for CheckUniqueKeys.
  Table(const kivengine::ModelDef& model, const char* name, std::vector<std::string> children,
        const char* linkField, bool uniqueKeys)
      : Encoder(FindTable(model, name)),
        FChildren(std::move(children)),
        FLinkField(linkField ? Encoder.RequiredField(linkField) : -1),
        FUniqueKeys(uniqueKeys) {}

  // Appends one record and gives its key; values receives its fields as the
  // source gives them (the filled-in key and link are not among them).
  int32_t Append(std::string& out, const Json& record, int32_t parentKey, std::vector<const Json*>& values) {
    values = Encoder.Resolve(record, FChildren);
    const int keyField = Encoder.Table().KeyField;
    const Json* givenKey = values[keyField];
    const Json* givenLink = FLinkField >= 0 ? values[FLinkField] : nullptr;
    // autoKey and link are locals whose addresses go into values only while the record is encoded.
    // The given pointers are put back afterwards, so the caller never holds pointers into this
    // frame.
    const Json autoKey = FNextKey, link = parentKey;
    if (!givenKey) values[keyField] = &autoKey;
    if (FLinkField >= 0 && !givenLink) values[FLinkField] = &link;
    // Read after the filling in, so the key is either the one given or FNextKey.
    const int32_t key = Encoder.IntegerOf(keyField, values[keyField]);
    Encoder.Append(out, values);
    values[keyField] = givenKey;
    if (FLinkField >= 0) values[FLinkField] = givenLink;
    // Numbering goes on after the largest key seen so far: a given 5 and then a given 3 leave
    // FNextKey at 6. At the int32 maximum it stays where it is instead of overflowing.
    if (key >= FNextKey) FNextKey = key == std::numeric_limits<int32_t>::max() ? key : key + 1;
    if (FUniqueKeys) FKeys.push_back(key);
    return key;
  }

  // An int32 count, then the records of the array (none when it is missing).
  template <class EachRecord>
  void AppendRun(std::string& out, const Json* records, int32_t parentKey, EachRecord&& each) {
    // A null records pointer writes a count of 0 and nothing more.
    const size_t count = records ? records->size() : 0;
    AppendLE<int32_t>(out, static_cast<int32_t>(count));
    std::vector<const Json*> values;
    for (size_t i = 0; i < count; ++i) {
      const Json& record = (*records)[i];
      // each runs after the record has been written, so whatever it appends for the record's
      // children follows that record in out.
      each(record, Append(out, record, parentKey, values), values);
    }
  }
  void AppendRun(std::string& out, const Json* records, int32_t parentKey) {
    AppendRun(out, records, parentKey, [](const Json&, int32_t, const std::vector<const Json*>&) {});
  }

  // Sorting puts equal keys side by side, and the first repeat found is reported. Only tables
  // built with uniqueKeys collect keys, so for the others the list stays empty.
  void CheckUniqueKeys() {
    std::sort(FKeys.begin(), FKeys.end());
    auto repeat = std::adjacent_find(FKeys.begin(), FKeys.end());
    if (repeat != FKeys.end())
      throw SourceError("table " + GbkToUtf8(Encoder.Table().Name) + ": key " + std::to_string(*repeat) +
                        " is used twice");
  }

  // Public so that the writer can resolve fields and read values with the same encoder.
  RecordEncoder Encoder;

 private:
  std::vector<std::string> FChildren;
  int FLinkField;
  bool FUniqueKeys;
  // Keys that the source leaves out are numbered from 1.
  int32_t FNextKey = 1;
  std::vector<int32_t> FKeys;
};

// An output file and the offset its next byte goes to; offsets are int32. It is
// written under a temporary name and takes its own only when closed, so that a
// build that fails leaves the library that was there before.
class RateLibraryWriter::OutputFile {
 public:
  // The temporary file sits beside the target with ".tmp" appended, so the final rename stays
  // within one folder.
  explicit OutputFile(const std::filesystem::path& path)
      : FPath(path), FTempPath(PathUtf8(path) + ".tmp"), FFile(Utf8Path(FTempPath), std::ios::binary) {
    if (!FFile) Fail(FTempPath);
  }
  // A file still open means Close was never reached, as when a build throws, so the partial
  // temporary file is removed.
  ~OutputFile() {
    if (!FFile.is_open()) return;
    FFile.close();
    std::error_code ignored;
    std::filesystem::remove(Utf8Path(FTempPath), ignored);
  }

  int32_t Offset() const { return static_cast<int32_t>(FOffset); }

  void Write(const std::string& bytes) {
    // Checked before writing, so no byte lands beyond the int32 range the index offsets can
    // express.
    if (FOffset + static_cast<int64_t>(bytes.size()) > std::numeric_limits<int32_t>::max())
      throw SourceError(PathUtf8(FPath) + ": a rate library file holds at most 2 GiB");
    if (!FFile.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) Fail(FTempPath);
    FOffset += static_cast<int64_t>(bytes.size());
  }

  // close sets the stream's failbit if flushing fails, and that is tested here before any rename.
  void Close() {
    FFile.close();
    std::error_code error;
    if (!FFile) {
      std::filesystem::remove(Utf8Path(FTempPath), error);
      Fail(FTempPath);
    }
    // The rename replaces a library file already there under that name.
    std::filesystem::rename(Utf8Path(FTempPath), FPath, error);
    if (error) throw SourceError(PathUtf8(FPath) + ": " + error.message());
  }

 private:
  [[noreturn]] static void Fail(const std::string& path) {
    throw SourceError(path + ": " + std::strerror(errno));
  }

  std::filesystem::path FPath;
  std::string FTempPath;
  std::ofstream FFile;
  int64_t FOffset = 0;
};

// The password is converted to GBK once and used for every archive.
RateLibraryWriter::RateLibraryWriter(const kivengine::ModelDef& model, const std::string& folder,
                                     const std::string& password)
    : FPassword(SourceTextToGbk(password)) {
  // Bills and resources have no link field and collect no keys: bill keys are not checked for
  // repeats, and resource ids are checked in AddResource instead.
  FBills = std::make_unique<Table>(model, "BQItem", std::vector<std::string>{"Specs", "WorkScopes", "Norms"},
                                   nullptr, false);
  FSpecs = std::make_unique<Table>(model, "BQSpec", std::vector<std::string>{}, "BQItemID", true);
  FWorkScopes = std::make_unique<Table>(model, "BQWorkScope", std::vector<std::string>{}, "BQItemID", true);
  FNorms = std::make_unique<Table>(model, "NormItem", std::vector<std::string>{"Lines", "Conversions"},
                                   "BQItemID", true);
  FLines = std::make_unique<Table>(model, "LMMDetail", std::vector<std::string>{}, "NormItemID", true);
  FConversions = std::make_unique<Table>(model, "ConvInfo", std::vector<std::string>{}, "NormItemID", true);
  FResources = std::make_unique<Table>(model, "Resource", std::vector<std::string>{"Components"}, nullptr, false);
  FComponents = std::make_unique<Table>(model, "MixResLMMDetail", std::vector<std::string>{}, "MasterResID", true);
  // Field positions resolved once, for the index entries and the resource reference checks.
  FBillGroupKey = FBills->Encoder.RequiredField("GroupKey");
  FBillCode9 = FBills->Encoder.RequiredField("Code");
  FBillCode = FBills->Encoder.RequiredField("FullCode");
  FResourceID = FResources->Encoder.RequiredField("ResID");
  FLineResID = FLines->Encoder.RequiredField("ResID");
  FComponentResID = FComponents->Encoder.RequiredField("ResID");

  // The folder and files come only after every table and field is found, so an error in the model
  // creates no output.
  const std::filesystem::path dir = Utf8Path(folder);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw SourceError(folder + ": " + error.message());
  FResourceIdx = std::make_unique<OutputFile>(dir / "Resource.idx");
  FResourceData = std::make_unique<OutputFile>(dir / "Resource.data");
  FBillIndex = std::make_unique<OutputFile>(dir / "RateBQ.Index");
  FBillData = std::make_unique<OutputFile>(dir / "RateBQ.data");
}

RateLibraryWriter::~RateLibraryWriter() = default;

void RateLibraryWriter::AddResource(const Json& resource) {
  // Counts the resources added so far for messages, so the first one is resource 1.
  const size_t number = FResourceIDs.size() + 1;
  std::string block;
  int32_t resID = 0;
  try {
    std::vector<const Json*> values;
    FResources->Append(block, resource, 0, values);
    // Lines refer to resources by id: it cannot be left to numbering.
    resID = FResources->Encoder.IntegerOf(FResourceID, values[FResourceID]);
    // A repeated resource id is refused here, as the record is added.
    if (!FResourceIDs.insert(resID).second) throw SourceError("the id is used twice");
    FComponents->AppendRun(block, ChildArray(resource, "Components"), resID,
                           [&](const Json&, int32_t, const std::vector<const Json*>& component) {
                             const int32_t used = FComponents->Encoder.IntegerOf(FComponentResID, component[FComponentResID]);
                             // try_emplace keeps only the first use of each id, and that use is
                             // the one Finish names if the resource is missing.
                             FResourceUses.try_emplace(used, ResourceUse{true, resID});
                           });
  } catch (const SourceError& e) {
    // Every error inside the record gets the record's number and, where given, its key in front.
    throw SourceError(Describe("resource", number, resource, FResources->Encoder.Table()) + ": " + e.what());
  }
  // The index entry is id, offset and size, an int32 each, 12 bytes in all; the offset is taken
  // before the block is written.
  std::string index;
  AppendLE<int32_t>(index, resID);
  AppendLE<int32_t>(index, FResourceData->Offset());
  AppendLE<int32_t>(index, static_cast<int32_t>(block.size()));
  FResourceData->Write(block);
  FResourceIdx->Write(index);
}

void RateLibraryWriter::AddBill(const Json& bill) {
  // The index entry is built alongside the block: number, Code, key, GroupKey and FullCode, then
  // the offset and size after encryption.
  std::string block, index;
  int32_t billKey = 0;
  try {
    std::vector<const Json*> values;
    billKey = FBills->Append(block, bill, 0, values);
    const RecordEncoder& encoder = FBills->Encoder;
    AppendLE<int32_t>(index, FBillCount + 1);  // the reader skips it; the bill's number
    AppendShortString(index, encoder.TextOf(FBillCode9, values[FBillCode9]), "Code");
    AppendLE<int32_t>(index, billKey);
    AppendLE<int32_t>(index, encoder.IntegerOf(FBillGroupKey, values[FBillGroupKey]));
    AppendShortString(index, encoder.TextOf(FBillCode, values[FBillCode]), "FullCode");

    // Children follow the bill in the block as runs of a count and records: Specs, WorkScopes,
    // then Norms, with each norm's Lines and Conversions right after that norm.
    FSpecs->AppendRun(block, ChildArray(bill, "Specs"), billKey);
    FWorkScopes->AppendRun(block, ChildArray(bill, "WorkScopes"), billKey);
    FNorms->AppendRun(block, ChildArray(bill, "Norms"), billKey,
                      [&](const Json& norm, int32_t normKey, const std::vector<const Json*>&) {
                        FLines->AppendRun(block, ChildArray(norm, "Lines"), normKey,
                                          [&](const Json&, int32_t, const std::vector<const Json*>& line) {
                                            const int32_t used = FLines->Encoder.IntegerOf(FLineResID, line[FLineResID]);
                                            // A line's resource use is recorded under the bill's
                                            // key, the owner that Finish reports.
                                            FResourceUses.try_emplace(used, ResourceUse{false, billKey});
                                          });
                        FConversions->AppendRun(block, ChildArray(norm, "Conversions"), normKey);
                      });
  } catch (const SourceError& e) {
    // FBillCount has not yet been raised, so the number given is this bill's.
    throw SourceError(Describe("bill", FBillCount + 1, bill, FBills->Encoder.Table()) + ": " + e.what());
  }
  const std::string archive = EncryptBlock(block, billKey);
  AppendLE<int32_t>(index, FBillData->Offset());
  // The size recorded is that of the archive, not of the plain block.
  AppendLE<int32_t>(index, static_cast<int32_t>(archive.size()));
  FBillData->Write(archive);
  FBillIndex->Write(index);
  ++FBillCount;
}

// One archive per bill, holding one entry named by the bill's key in decimal, for example "17".
std::string RateLibraryWriter::EncryptBlock(const std::string& plain, int32_t billKey) const {
  IntfPtr<IZipFile> archive;
  CreateZipFile(FPassword, archive);
  IntfPtr<IZipFileEntry> entry;
  archive->AddEntry(std::to_string(billKey), entry);
  entry->SetData(plain);
  TStringStream out;
  archive->SaveToStream(&out);
  return out.DataString();
}

// Runs after every record is in, so a resource that is used before it is added is still found.
void RateLibraryWriter::Finish() {
  for (const auto& [resID, use] : FResourceUses)
    if (!FResourceIDs.count(resID))
      throw SourceError("resource " + std::to_string(resID) + ", used by " +
                        (use.ByComponent ? "a component of resource " : "a line of bill ") +
                        std::to_string(use.Owner) + ", is not in the library");
  // Keys of a child table must not repeat anywhere in the library, not only under one parent.
  for (Table* table : {FSpecs.get(), FWorkScopes.get(), FNorms.get(), FLines.get(), FConversions.get(),
                       FComponents.get()})
    table->CheckUniqueKeys();
  // The files are renamed into place only after every check has passed.
  for (OutputFile* file : {FResourceIdx.get(), FResourceData.get(), FBillIndex.get(), FBillData.get()}) file->Close();
}

void WriteRateLibrary(const kivengine::ModelDef& model, const Json& source, const std::string& folder,
                      const std::string& password) {
  // Only Resources and Bills may appear at the top, and either may be missing or null.
  if (!source.is_object()) throw SourceError("the source must be an object");
  for (const auto& [name, value] : source.items())
    if (name != "Resources" && name != "Bills") throw SourceError("unknown member \"" + name + "\" in the source");
  RateLibraryWriter writer(model, folder, password);
  if (const Json* resources = ChildArray(source, "Resources"))
    for (const Json& resource : *resources) writer.AddResource(resource);
  if (const Json* bills = ChildArray(source, "Bills"))
    for (const Json& bill : *bills) writer.AddBill(bill);
  writer.Finish();
}
