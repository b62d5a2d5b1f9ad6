// The folded CRC-32 against zlib's table, over every length around the folds'
// steps (16 and 64 bytes), at every alignment, and carried over pieces.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "archive/FastCrc32.h"

namespace {

TEST(FastCrc32, MatchesZlibAtEveryLengthAndAlignment) {
  std::mt19937 gen(9);
  std::vector<unsigned char> bytes(70000);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(gen());
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t count = 0; count < 300; ++count) {
      const unsigned char* data = bytes.data() + offset;
      ASSERT_EQ(Crc32(0, data, count), crc32_z(0, data, count)) << count << " bytes at " << offset;
    }
  }
  EXPECT_EQ(Crc32(0, bytes.data() + 3, 65536 + 7), crc32_z(0, bytes.data() + 3, 65536 + 7));
  // The CRC of what came before carries into the next piece.
  const uint32_t head = Crc32(0, bytes.data(), 1000);
  EXPECT_EQ(Crc32(head, bytes.data() + 1000, 50000), crc32_z(0, bytes.data(), 51000));
  EXPECT_EQ(Crc32(0, nullptr, 0), 0u);
}

}  // namespace
