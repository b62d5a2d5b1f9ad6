// Numbers in little-endian byte order, the order of every file and stream the
// system reads or writes, taken from and put into bytes whatever the build's
// own order and alignment. Integers of 1, 2, 4 or 8 bytes and doubles.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace little_endian_detail {

template <size_t n>
struct Bits;
template <>
struct Bits<1> { using Type = uint8_t; };
template <>
struct Bits<2> { using Type = uint16_t; };
template <>
struct Bits<4> { using Type = uint32_t; };
template <>
struct Bits<8> { using Type = uint64_t; };

template <class T>
using BitsOf = typename Bits<sizeof(T)>::Type;

}  // namespace little_endian_detail

// The T whose bytes start at bytes.
template <class T>
inline T GetLE(const void* bytes) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  using U = little_endian_detail::BitsOf<T>;
  const auto* p = static_cast<const uint8_t*>(bytes);
  U v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = static_cast<U>(v << 8 | p[i]);
  return std::bit_cast<T>(v);
}

// Writes value's sizeof(T) bytes at bytes.
template <class T>
inline void PutLE(void* bytes, T value) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  auto v = std::bit_cast<little_endian_detail::BitsOf<T>>(value);
  auto* p = static_cast<uint8_t*>(bytes);
  for (size_t i = 0; i < sizeof(T); ++i, v = static_cast<decltype(v)>(v >> 8)) p[i] = static_cast<uint8_t>(v);
}

// Appends value's sizeof(T) bytes to out.
template <class T>
inline void AppendLE(std::string& out, T value) {
  char bytes[sizeof(T)];
  PutLE(bytes, value);
  out.append(bytes, sizeof bytes);
}
