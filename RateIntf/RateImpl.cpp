/*
 * Builds the catalogue from the registry's subkeys once, at construction, keeping each library's
 * values in List. GetItem and ItemByBQID then hand out TRateBQ entries that copy one record, and
 * each entry's OpenReader makes a fresh TRateBQDBReader over its PathName.
 */
#include "RateIntf/RateImpl.h"

#include <utility>

#include "RateIntf/RateBQDBReaderImpl.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Registry.h"
#include "rtl/StringList.h"

namespace {

constexpr const char* kCatalogueKey = "\\SoftWare\\Velmora\\RateBQs\\";
// Ends in a doubled separator, which the registry reads as one.
constexpr const char* kLibraryKeyPrefix = "\\SoftWare\\Velmora\\RateBQs\\\\";

}  // namespace

TRateBQs::TRateBQs() { LoadFromRegistry(); }

void TRateBQs::LoadFromRegistry() {
  TStringList names;
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Without the right to open or create the key the catalogue is just empty.
  if (!registry.OpenKey(kCatalogueKey, true)) return;
  registry.GetKeyNames(names);
  for (int32_t i = 0; i < names.Count(); ++i) {
    // Each subkey is opened by its full path from the root, so it does not depend on the key
    // opened before; the names were listed already, so leaving the catalogue key loses nothing.
    if (!registry.OpenKeyReadOnly(kLibraryKeyPrefix + names.Strings(i))) continue;
    // A subkey without a library type or a BQID is skipped and never listed.
    if (!registry.ValueExists("库类型") || !registry.ValueExists("BQID")) continue;
    TBQRegistryInfo info;
    info.RegionName = registry.ReadString("地区");
    info.LibType = registry.ReadString("库类型");
    info.PeriodName = registry.ReadString("期名称");
    info.PathName = registry.ReadString("PathName");
    info.RegionID = registry.ReadInteger("RegionID");
    info.PeriodID = registry.ReadInteger("PeriodID");
    info.BQID = registry.ReadInteger("BQID");
    List.push_back(std::move(info));
  }
}

int32_t TRateBQs::Count() { return static_cast<int32_t>(List.size()); }

void TRateBQs::GetItem(int32_t Index, IntfPtr<IRateBQ>& Result) {
  Result.Clear();
  // The end is checked before the sign: with 3 entries, index 3 gives nil and -1 throws.
  if (Index >= Count()) return;
  // What the catalogue's string list answered for a negative index.
  if (Index < 0) throw EStringListError(Format(SListIndexError, Index));
  Result = New<TRateBQ>(List[Index]);
}

void TRateBQs::Items(int32_t Index, IntfPtr<IRateBQ>& Result) { GetItem(Index, Result); }

void TRateBQs::ItemByBQID(int32_t BQID, IntfPtr<IRateBQ>& Result) {
  Result.Clear();
  for (int32_t i = 0; i < Count(); ++i)
    if (List[i].BQID == BQID) return GetItem(i, Result);
}

void TRateBQ::GetRegionName(std::string& Result) { Result = Info.RegionName; }
void TRateBQ::GetLibType(std::string& Result) { Result = Info.LibType; }
void TRateBQ::GetPeriodName(std::string& Result) { Result = Info.PeriodName; }
void TRateBQ::GetPathName(std::string& Result) { Result = Info.PathName; }
int32_t TRateBQ::GetRegionID() { return Info.RegionID; }
int32_t TRateBQ::GetBQID() { return Info.BQID; }
int32_t TRateBQ::GetPeriodID() { return Info.PeriodID; }

void TRateBQ::GetCaption(std::string& Result) { Result = Info.RegionName + Info.PeriodName + Info.LibType; }

// A new reader on every call; if opening throws, the assignment never happens and Result keeps
// what it held.
void TRateBQ::OpenReader(IntfPtr<IRateBQDBReader>& Result) { Result = New<TRateBQDBReader>(Info.PathName); }
