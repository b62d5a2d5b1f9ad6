// Builds table bodies and values byte by byte, little-endian.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/LittleEndian.h"

// Each call appends to one growing buffer and returns the builder, so a body reads as one chain in
// field order.
class BodyBytes {
 public:
  BodyBytes& Byte(uint8_t value) { return Put(value); }
  BodyBytes& Int16(int16_t value) { return Put(value); }
  BodyBytes& Int32(int32_t value) { return Put(value); }
  BodyBytes& Double(double value) { return Put(value); }
  // Writes one length byte, then the raw bytes; "A-1" becomes 3 followed by its three bytes.
  BodyBytes& ShortString(const std::string& s) { return Byte(static_cast<uint8_t>(s.size())).Raw(s); }
  BodyBytes& LongString(const std::string& s) { return Int32(static_cast<int32_t>(s.size())).Raw(s); }
  const std::string& Data() const { return FData; }

 private:
  template <class T>
  BodyBytes& Put(T value) {
    AppendLE(FData, value);
    return *this;
  }
  BodyBytes& Raw(const std::string& s) {
    FData += s;
    return *this;
  }
  std::string FData;
};
