// CRC-32 of a buffer by carry-less multiplication where the processor has
// it (PCLMULQDQ), several times the speed of a table; zlib's crc32 elsewhere
// and for what is left over. Every entry read is checked against its CRC-32,
// and on the in-place unzip of a bill block this is the one pass over the
// plain bytes that the cipher and the inflater do not already make.
#pragma once

#include <cstddef>
#include <cstdint>

// zlib's crc32: crc is the CRC-32 of what came before (0 at the start).
uint32_t Crc32(uint32_t crc, const void* data, size_t count);
