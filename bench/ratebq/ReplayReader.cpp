/*
 * Replays a rate reader's request step by step, charging each call's wall time to one field of a
 * PhaseTimes. LoadByCodes maps codes to bill offsets, empties the eight tables, loads each bill
 * block, then loads every resource the loaded rows name and that Resource does not yet hold, and
 * finally builds the result. All blocks pass through the one FBuffer, and the model moves from the
 * Filling load state to Done around the loading.
 */
#include "bench/ratebq/ReplayReader.h"

#include <stdexcept>
#include <unordered_set>

#include "archive/QuarnZipFile.h"
#include "bench/Stopwatch.h"
#include "platform/KivEngineUtils.h"
#include "platform/KivModelBinStreamBuilder.h"
#include "rtl/Variant.h"

namespace {

// What one reading of the stopwatch costs: a stopped call reads it twice.
double StopwatchCost() {
  // Measured once, on the first call, by averaging 200,000 back-to-back readings; later calls
  // reuse the value.
  static const double cost = [] {
    constexpr int kRuns = 200000;
    const double start = NowSeconds();
    for (int i = 0; i < kRuns; ++i) NowSeconds();
    return (NowSeconds() - start) / kRuns;
  }();
  return cost;
}

// Runs f and adds its wall time, in seconds, to phase, less the stopwatch's
// own share (one reading inside the span).
template <class F>
auto Timed(double& phase, F&& f) {
  // The destructor charges the span even when f throws, and it runs after f's result is made, so
  // that result's cost is counted too.
  struct Stop {
    double& Phase;
    double Start;
    ~Stop() { Phase += NowSeconds() - Start - StopwatchCost(); }
  } stop{phase, NowSeconds()};
  return f();
}

// The tables one request fills: LoadByCodes empties each first, and RowCount sums them.
constexpr const char* kTables[] = {"BQItem", "Resource", "LMMDetail", "MixResLMMDetail",
                                   "NormItem", "ConvInfo", "BQSpec", "BQWorkScope"};

}  // namespace

ReplayReader::ReplayReader(const std::string& engineFile, const std::string& model, const std::string& folder,
                           const BareIndexes& indexes, std::string password)
    : FIndexes(indexes), FPassword(std::move(password)) {
  IntfPtr<IKivEngine> engine;
  GetKivEngine(engineFile, engine);
  IntfPtr<IInterface> param;
  engine->GetModelParam(param);
  engine->CreateModel(false, param.get(), FModel);
  IntfPtr<IKivModelLoader> loader;
  engine->GetLoader(loader);
  loader->LoadFile(model, FModel.get(), 0);
  // The model is marked Done once here; each request moves it to Filling and back.
  FModel->SetLoadState(KivLoadStateDone);
  FBillData.reset(New<TFileStream>(folder + "/RateBQ.data", fmOpenRead | fmShareDenyWrite));
  FResourceData.reset(New<TFileStream>(folder + "/Resource.data", fmOpenRead | fmShareDenyWrite));
  FResourcePages.reset(New<TPagedFile>(FResourceData.get()));
}

IntfPtr<IKivTable> ReplayReader::TableByName(const char* name) {
  return Timed(FTimes.Engine, [&] {
    IntfPtr<IKivDatabase> database;
    FModel->DatabaseByName("UserBQItemDB", database);
    IntfPtr<IKivTables> tables;
    database->Tables(tables);
    IntfPtr<IKivTable> table;
    tables->TableByName(name, table);
    return table;
  });
}

// Resource blocks go through the paged file; bill blocks are read at their offset directly. Either
// way FBuffer ends up holding exactly the block, rewound to its start.
void ReplayReader::ReadBlock(TFileStream& file, int32_t offset, int32_t length, TPagedFile* pages) {
  Timed(FTimes.Read, [&] {
    FBuffer.SetSize(length);
    if (pages) {
      pages->Read(offset, FBuffer.Memory(), length);
    } else {
      file.SetPosition(offset);
      file.ReadBuffer(FBuffer.Memory(), length);
    }
    FBuffer.SetPosition(0);
  });
}

// Decodes one record from FBuffer's current position, so successive calls walk the block in order.
void ReplayReader::AppendDecoded(const char* name) {
  IntfPtr<IKivTable> table = TableByName(name);
  IntfPtr<IKivRecord> record;
  Timed(FTimes.Engine, [&] { table->NewRecord(record); });
  Timed(FTimes.Decode, [&] { TKivRecordStreamBuilder::LoadFromStream(&FBuffer, record.get(), true); });
  FTimes.Fields += record->FieldCount();
  Timed(FTimes.Engine, [&] { table->AppendRecord(record.get()); });
}

// A run is a 4-byte count followed by that many records of one table.
void ReplayReader::ReadRun(const char* name) {
  int32_t count = 0;
  Timed(FTimes.Decode, [&] { FBuffer.Read(&count, 4); });
  for (int32_t i = 0; i < count; ++i) AppendDecoded(name);
}

// A bill block is: the BQItem record, a BQSpec run, a BQWorkScope run, then a norm count and, for
// each norm, a NormItem record with its LMMDetail and ConvInfo runs.
void ReplayReader::LoadBill(int32_t offset) {
  const int32_t length = Timed(FTimes.Lookup, [&] { return FIndexes.BQOffsetToLength.at(offset); });
  ReadBlock(*FBillData, offset, length);
  // A false result from the unzip is reported as a wrong password.
  if (!Timed(FTimes.Unzip, [&] { return UnzipFirstEntryInPlace(&FBuffer, FPassword); }))
    throw std::runtime_error("Password Error");
  FBuffer.SetPosition(0);
  AppendDecoded("BQItem");
  ReadRun("BQSpec");
  ReadRun("BQWorkScope");
  int32_t norms = 0;
  Timed(FTimes.Decode, [&] { FBuffer.Read(&norms, 4); });
  for (int32_t i = 0; i < norms; ++i) {
    AppendDecoded("NormItem");
    ReadRun("LMMDetail");
    ReadRun("ConvInfo");
  }
}

void ReplayReader::LoadResource(int32_t offset) {
  const int32_t length = Timed(FTimes.Lookup, [&] { return FIndexes.ResOffsetToLength.at(offset); });
  ReadBlock(*FResourceData, offset, length, FResourcePages.get());
  AppendDecoded("Resource");
  ReadRun("MixResLMMDetail");
}

// Loads a resource only when Locate finds no Resource row with that ResID, so each resource is
// loaded once per request. The row count is read once, before the loop.
void ReplayReader::ResolveResources(const char* name, const char* field) {
  IntfPtr<IKivTable> table = TableByName(name);
  IntfPtr<IKivTable> resources = TableByName("Resource");
  const int32_t count = Timed(FTimes.Engine, [&] { return table->RecordCount(); });
  for (int32_t i = 0; i < count; ++i) {
    IntfPtr<IKivRecord> row, found;
    const int32_t id = Timed(FTimes.Engine, [&] {
      table->RecordByIndex(i, row);
      const int32_t value = row->FieldAsInteger(field);
      resources->Locate("ResID", Variant(value), found);
      return value;
    });
    if (found) continue;
    LoadResource(Timed(FTimes.Lookup, [&] { return FIndexes.ResIDToOffset.at(id); }));
  }
}

// Offsets are kept in first-seen order without duplicates. A 9-character code is looked up in its
// own index, and one code may match several bills.
PhaseTimes ReplayReader::LoadByCodes(const std::vector<std::string>& codes) {
  FTimes = PhaseTimes();
  std::vector<int32_t> offsets;
  Timed(FTimes.Lookup, [&] {
    std::unordered_set<int32_t> seen;
    for (const std::string& code : codes) {
      const auto& index = code.size() == 9 ? FIndexes.Code9ToOffset : FIndexes.CodeToOffset;
      auto [first, last] = index.equal_range(code);
      for (; first != last; ++first)
        if (seen.insert(first->second).second) offsets.push_back(first->second);
    }
  });
  Timed(FTimes.Engine, [&] { FModel->SetLoadState(KivLoadStateFilling); });
  for (const char* name : kTables) {
    IntfPtr<IKivTable> table = TableByName(name);
    Timed(FTimes.Engine, [&] { table->ClearRecords(); });
  }
  for (int32_t offset : offsets) LoadBill(offset);
  // LMMDetail is resolved first because loading its resources appends the MixResLMMDetail rows
  // that the next two passes resolve.
  ResolveResources("LMMDetail", "ResID");
  ResolveResources("MixResLMMDetail", "ResID");
  ResolveResources("MixResLMMDetail", "MasterResID");
  Timed(FTimes.Engine, [&] { FModel->SetLoadState(KivLoadStateDone); });
  // The result is built only for its time and then discarded.
  Timed(FTimes.Result, [&] {
    std::string result;
    FModel->MakeResult(0, 0, result);
  });
  return FTimes;
}

// Each TableByName call here adds to FTimes.Engine. The PhaseTimes already returned by LoadByCodes
// is unaffected.
int64_t ReplayReader::RowCount() {
  int64_t rows = 0;
  for (const char* name : kTables) rows += TableByName(name)->RecordCount();
  return rows;
}
