#pragma once
// Scanning JSON text fast: the bytes of a string that need a look, found 8 at
// a time, and well-formed UTF-8 as JSON readers take it (RFC 3629).
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lavrinox {

// The length of the well-formed UTF-8 sequence that begins at `s[i]` (a byte
// of 0x80 or more); 0 when it is not well formed.
inline size_t sequenciaUtf8(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || c < 0xC2 || c > 0xF4 || i + n > s.size())
    return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
      return 0;
  auto c1 = static_cast<unsigned char>(s[i + 1]);
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
    return 0;
  return n;
}

namespace varredura {

// Bytes a string holds as they are: printable ASCII but the quote and the backslash.
inline constexpr std::array<bool, 256> kComoEsta = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c)
    t[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return t;
}();

// The bytes of the 8 at `p` that need a look (below 0x20, a quote, a
// backslash, 0x80 and above), as their top bits. The lowest bit set is exact:
// the subtractions borrow only towards the higher bytes.
inline uint64_t aVer(const char *p) {
  constexpr uint64_t uns = 0x0101010101010101ull, altos = 0x8080808080808080ull;
  uint64_t x;
  std::memcpy(&x, p, 8);
  auto temZero = [](uint64_t v) { return (v - uns) & ~v & altos; };
  uint64_t abaixo = (x - uns * 0x20) & ~x & altos;
  return (x & altos) | abaixo | temZero(x ^ (uns * '"')) | temZero(x ^ (uns * '\\'));
}

static_assert(std::endian::native == std::endian::little, "aVer reads the lowest address as the lowest byte");

} // namespace varredura

// Where the next byte from `i` on that needs a look is (`s.size()` when none):
// 8 bytes at a time, then one by one.
inline size_t proximoAVer(std::string_view s, size_t i) {
  for (; i + 8 <= s.size(); i += 8)
    if (uint64_t m = varredura::aVer(s.data() + i))
      return i + static_cast<size_t>(std::countr_zero(m)) / 8;
  while (i < s.size() && varredura::kComoEsta[static_cast<unsigned char>(s[i])])
    ++i;
  return i;
}

} // namespace lavrinox
