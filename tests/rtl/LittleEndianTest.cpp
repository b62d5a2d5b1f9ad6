/*
 * Checks GetLE, PutLE and AppendLE, which read and write integers and doubles as little-endian
 * bytes at any alignment. Signed types must keep their sign, and unsigned types read the same
 * bytes as large values. Writing values back must reproduce the bytes read, and doubles must
 * survive bit for bit.
 */
#include "rtl/LittleEndian.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Bytes that would read differently in the other order, at an odd offset.
const std::string kImage("\x01" "\xFF\x7F" "\x00\x80" "\x78\x56\x34\x12" "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\x80"
                         "\x00\x00\x00\x00\x00\x00\xF8\x3F", 25);

TEST(LittleEndian, GetTakesTheLowByteFirstAndKeepsTheSign) {
  // Starting one byte in makes every read unaligned.
  const char* p = kImage.data() + 1;
  EXPECT_EQ(GetLE<int16_t>(p), 32767);
  EXPECT_EQ(GetLE<int16_t>(p + 2), -32768);
  EXPECT_EQ(GetLE<uint16_t>(p + 2), 32768);
  EXPECT_EQ(GetLE<int32_t>(p + 4), 0x12345678);
  EXPECT_EQ(GetLE<uint32_t>(p + 8), 0xFFFFFFFEu);
  EXPECT_EQ(GetLE<int64_t>(p + 8), static_cast<int64_t>(0x80FFFFFFFFFFFFFEull));
  EXPECT_EQ(GetLE<uint64_t>(p + 8), 0x80FFFFFFFFFFFFFEull);
  EXPECT_EQ(GetLE<int8_t>(p), -1);
  EXPECT_EQ(GetLE<uint8_t>(p), 255);
  EXPECT_EQ(GetLE<double>(p + 16), 1.5);
}

TEST(LittleEndian, PutAndAppendWriteWhatGetReads) {
  std::string out = "x";
  AppendLE<int16_t>(out, 32767);
  AppendLE<int16_t>(out, -32768);
  AppendLE<int32_t>(out, 0x12345678);
  AppendLE<uint64_t>(out, 0x80FFFFFFFFFFFFFEull);
  AppendLE(out, 1.5);
  EXPECT_EQ(out, "x" + kImage.substr(1));

  char bytes[8];
  // Results are compared as bits, because == treats -0.0 as equal to 0.0 and a NaN as unequal to
  // itself.
  for (double d : {-0.0, -1e300, std::nan("7")}) {
    PutLE(bytes, d);
    const double back = GetLE<double>(bytes);
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(d));
  }
  PutLE<int8_t>(bytes, -2);
  // -2 is stored as its two's complement byte.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFE);
}

}  // namespace
