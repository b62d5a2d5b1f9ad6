/*
 * Reads a table body from the stream into the table: a 32-bit record count, then each record field
 * by field, each field as a flag byte followed by its value. Fields of table kind hold a whole
 * nested body, which is read by calling ReadTableBody again on the same stream. Every read is
 * checked against the bytes still in the stream. A short read, a negative length or an impossible
 * count throws an exception naming the table, leaving the records appended so far in place.
 */
#include "KivEngine/TableBody.h"

#include <string>

#include "KivEngine/Messages.h"
#include "KivEngine/Record.h"
#include "KivEngine/Table.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/LittleEndian.h"

namespace kivengine {

namespace {

// Little-endian values, each checked against what the stream still holds.
class BodyReader {
 public:
  // The reader only borrows the stream and the definition, so both must outlive it.
  BodyReader(TStream& stream, const TableDef& table) : FStream(stream), FTable(table) {}

  [[noreturn]] void Fail(const std::string& detail) const {
    throw Exception(Format(SBodyDamaged, FTable.Name, detail));
  }

  int64_t Remaining() const { return FStream.Size() - FStream.Position(); }

  template <class T>
  T Read() {
    // With 3 bytes left, Read<int32_t> fails with SBodyTruncated instead of reading past the end.
    if (Remaining() < static_cast<int64_t>(sizeof(T))) Fail(SBodyTruncated);
    uint8_t bytes[sizeof(T)];
    FStream.ReadBuffer(bytes, sizeof bytes);
    return GetLE<T>(bytes);
  }

  std::string ReadString(int32_t length) {
    if (length < 0) Fail(Format(SBodyBadLength, length));
    // A negative length is rejected first, so the comparison with Remaining and the size_t cast
    // only ever see 0 or more.
    if (Remaining() < length) Fail(SBodyTruncated);
    std::string text(static_cast<size_t>(length), '\0');
    FStream.ReadBuffer(text.data(), length);
    return text;
  }

  // Reads a value of the data type into the record's field.
  void ReadValue(TRecord& record, int field, int32_t dataType) {
    switch (dataType) {
      // Short strings carry a one-byte length (0 to 255); the default case below uses a 32-bit
      // length.
      case KivDataTypeShortString: return record.SetString(field, ReadString(Read<uint8_t>()));
      case KivDataTypeBoolean: return record.SetBoolean(field, Read<uint8_t>() != 0);
      case KivDataTypeInteger: return record.SetInteger(field, Read<int32_t>());
      // Read's type sets the extension: ShortInt and SmallInt are sign-extended, Byte and Word
      // zero-extended.
      case KivDataTypeShortInt: return record.SetInteger(field, Read<int8_t>());
      case KivDataTypeByte: return record.SetInteger(field, Read<uint8_t>());
      case KivDataTypeSmallInt: return record.SetInteger(field, Read<int16_t>());
      case KivDataTypeWord: return record.SetInteger(field, Read<uint16_t>());
      case KivDataTypeDouble: case KivDataTypeCurrency: case KivDataTypeDateTime:
        return record.SetFloat(field, Read<double>());
      default: return record.SetString(field, ReadString(Read<int32_t>()));  // String, Memo
    }
  }

 private:
  TStream& FStream;
  const TableDef& FTable;
};

void ReadRecord(TStream& stream, BodyReader& reader, TRecord& record) {
  const TableDef& def = record.Def();
  for (int field = 0; field < static_cast<int>(def.Fields.size()); ++field) {
    const FieldDef& fieldDef = def.Fields[field];
    // One flag byte comes before every field, even a null one, which is what the count check in
    // ReadTableBody relies on.
    const uint8_t flags = reader.Read<uint8_t>();
    for (uint8_t bit : {KivFieldFlagBit1, KivFieldFlagBit3, KivFieldFlagBit5}) record.SetFlag(field, bit, flags & bit);
    // A null field has no value bytes. A nested table gets its own reader in the recursive call.
    if (flags & KivFieldFlagNull)
      record.SetNull(field, true);
    else if (fieldDef.Kind == KivFieldKindTable)
      ReadTableBody(stream, *record.Nested(field));
    else
      reader.ReadValue(record, field, fieldDef.DataType);
    // A text-kind field carries an extra 32-bit-length string after its value, read even when the
    // field is null.
    if (fieldDef.Kind == KivFieldKindText) record.SetText(field, reader.ReadString(reader.Read<int32_t>()));
  }
}

}  // namespace

void ReadTableBody(TStream& stream, TTable& table) {
  const TableDef& def = *table.Def();
  BodyReader reader(stream, def);
  const int32_t count = reader.Read<int32_t>();
  // Every record takes at least one byte per field, and a table has a field.
  if (count < 0 || count > reader.Remaining() / static_cast<int64_t>(def.Fields.size()))
    reader.Fail(Format(SBodyBadCount, count));
  for (int32_t i = 0; i < count; ++i) {
    IntfPtr<TRecord> record = TRecord::Create(&table);
    ReadRecord(stream, reader, *record);
    // A record is appended only after all its fields are read, so a failing record is never added.
    table.AppendRecord(record.get());
  }
}

}  // namespace kivengine
