/*
 * Reads little-endian values and length-prefixed strings from a TStream, and gives
 * TMemoryStreamReader the same results straight from a memory stream's bytes. It also packs dotted
 * version strings into one integer and, in the current variant, builds the data-type name tables.
 * Those tables are built at load and freed at unload through KivUtilsInitialize and
 * KivUtilsFinalize.
 */
#include "platform/KivUtils.h"

#include <algorithm>
#include <utility>

#include "platform/ChineseFormats.h"
#include "platform/KivException.h"
#include "rtl/Exceptions.h"
#include "rtl/LittleEndian.h"
#include "rtl/Object.h"
#include "rtl/SysUtils.h"

namespace {

constexpr const char* SInvalidVersion = "非法版本号[%s]，版本号范围必须为[0,255]，且不允许带Build号";
constexpr int32_t kInvalidVersionCode = -1;

// ReadBuffer fills the whole buffer or raises, so a value is never taken from a short read.
template <class T>
T ReadLE(TStream* stream) {
  uint8_t bytes[sizeof(T)];
  stream->ReadBuffer(bytes, sizeof bytes);
  return GetLE<T>(bytes);
}

void ReadBytes(TStream* stream, std::string& s, int64_t n) {
  // Growing the string one 64 KiB chunk per read means a damaged length runs out of stream before
  // it can claim memory the stream does not hold.
  constexpr int64_t kChunk = int64_t{64} * 1024;
  s.clear();
  while (n > 0) {
    const int32_t k = static_cast<int32_t>(std::min(n, kChunk));
    const size_t at = s.size();
    s.resize(at + k);
    stream->ReadBuffer(s.data() + at, k);
    n -= k;
  }
}

}  // namespace

int32_t ReadInt32(TStream* stream) { return ReadLE<int32_t>(stream); }
uint8_t ReadUInt8(TStream* stream) { return ReadLE<uint8_t>(stream); }
int8_t ReadInt8(TStream* stream) { return ReadLE<int8_t>(stream); }
int16_t ReadInt16(TStream* stream) { return ReadLE<int16_t>(stream); }
uint16_t ReadUInt16(TStream* stream) { return ReadLE<uint16_t>(stream); }
uint8_t ReadBool(TStream* stream) { return ReadLE<uint8_t>(stream); }
double ReadDouble(TStream* stream) { return ReadLE<double>(stream); }

void ReadShortString(TStream* stream, std::string& s) { ReadBytes(stream, s, ReadUInt8(stream)); }

void ReadLongString(TStream* stream, std::string& s) { ReadBytes(stream, s, ReadInt32(stream)); }

// Fetches the memory pointer, size and position again, since whoever read the stream in the
// meantime may have moved it or reallocated its memory.
void TMemoryStreamReader::Resume() {
  FHandedOver = false;
  FBytes = static_cast<const uint8_t*>(FStream->Memory());
  FSize = FStream->Size();
  FPosition = FStream->Position();
}

// Where a memory stream's read leaves it: at its end, or where it stood when
// that was outside its bytes.
void TMemoryStreamReader::CutOff() {
  // A position past the end stays where it is; a position inside the bytes moves to the end, as a
  // short ReadBuffer would leave it.
  if (FPosition >= 0) FPosition = std::max(FPosition, FSize);
  throw EReadError(SReadError);
}

// As ReadBytes: a negative length is the empty string; a string cut off by
// the end takes what there is, then raises.
void TMemoryStreamReader::Bytes(std::string& s, int64_t n) {
  if (n <= 0) return s.clear();
  // Here n is positive, so a position outside the bytes can give nothing.
  if (FPosition < 0 || FPosition > FSize) CutOff();
  const int64_t available = std::min(n, FSize - FPosition);
  s.assign(reinterpret_cast<const char*>(FBytes + FPosition), static_cast<size_t>(available));
  FPosition += available;
  if (available < n) CutOff();
}

void SplitLastVersionPart(std::string& rest, std::string& part) {
  const int p = LastCharPos('.', rest);
  // LastCharPos counts from 1, and 0 means no dot.
  if (p == 0) {
    part = std::move(rest);
    rest.clear();
    return;
  }
  // For "1.2", p is 2: part is "2" and rest is "1".
  part = Trim(rest.substr(p));
  rest = Trim(rest.substr(0, p - 1));
}

int32_t VersionStrToInt(const std::string& s) {
  int32_t result = 0;
  std::string rest = s, part;
  for (int i = 0; i < 3; ++i) {
    SplitLastVersionPart(rest, part);
    if (part.empty()) break;
    int32_t v;
    // On the third part, anything still left in rest means a fourth, Build part, which is refused.
    const bool valid = TryStrToInt(Trim(part), v) && v >= 0 && v <= 255 && !(i == 2 && !rest.empty());
    if (!valid) RaiseKivErrorFmt(SInvalidVersion, kInvalidVersionCode, s);
    // For "1.2": "2" gives 2 and "1" gives 1 << 8, 256, so the result is 258.
    result += v << (8 * i);
  }
  return result;
}

#ifndef TARVIK_OLDER_VARIANT
namespace {

struct DataTypeName {
  int32_t Code;
  const char* Name;
};

constexpr DataTypeName kDataTypeNames[] = {
    {0, "edtUnknown"},        {1, "edtNull"},           {2, "edtNullList"},
    {10, "edtInteger"},       {11, "edtFloat"},         {12, "edtString"},
    {13, "edtBoolean"},       {14, "edtDatetime"},      {20, "edtIntegerList"},
    {21, "edtFloatList"},     {22, "edtStringList"},    {23, "edtBooleanList"},
    {24, "edtDatetimeList"},  {50, "edtModel"},         {51, "edtDatabase"},
    {52, "edtTable"},         {53, "edtRecord"},        {54, "edtField"},
    {55, "edtData"},          {56, "edtView"},          {60, "edtDatabaseDynArray"},
    {61, "edtTableDynArray"}, {62, "edtRecordDynArray"},
};

constexpr int32_t kDataTypeCapacity = 32;

}  // namespace

TStrKeyHash* DataTypeCodes = nullptr;
TIntKeyStrHash* DataTypeNames = nullptr;

// Both tables refuse duplicates, so a repeated row raises. ObjPtr frees the half-built tables on
// that path, and the globals are set only once both tables are complete.
void InitDataTypeNames() {
  ObjPtr<TStrKeyHash> codes(New<TStrKeyHash>(kDataTypeCapacity, false));
  ObjPtr<TIntKeyStrHash> names(New<TIntKeyStrHash>(kDataTypeCapacity, false));
  for (const DataTypeName& row : kDataTypeNames) codes->Add(row.Name, row.Code);
  for (const DataTypeName& row : kDataTypeNames) names->Add(row.Code, row.Name);
  DataTypeCodes = codes.release();
  DataTypeNames = names.release();
}

void KivUtilsInitialize() { InitDataTypeNames(); }

void KivUtilsFinalize() {
  FreeAndNil(DataTypeCodes);
  FreeAndNil(DataTypeNames);
}
#endif
