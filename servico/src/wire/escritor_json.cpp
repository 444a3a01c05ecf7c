#include "wire/escritor_json.hpp"

#include "wire/documento_comprimido.hpp"
#include "wire/reserva.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace lavrinox {

namespace {

// The length of the well-formed UTF-8 sequence that begins at `s[i]` (a byte
// of 0x80 or more); 0 when it is not well formed.
size_t sequenciaUtf8(std::string_view s, size_t i) {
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

// Bytes written as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kComoEsta = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c)
    t[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return t;
}();

// The bytes of the 8 at `p` that need a look (below 0x20, a quote, a
// backslash, 0x80 and above), as their top bits. The lowest bit set is exact:
// the subtractions borrow only towards the higher bytes.
uint64_t aVer(const char *p) {
  constexpr uint64_t uns = 0x0101010101010101ull, altos = 0x8080808080808080ull;
  uint64_t x;
  std::memcpy(&x, p, 8);
  auto temZero = [](uint64_t v) { return (v - uns) & ~v & altos; };
  uint64_t abaixo = (x - uns * 0x20) & ~x & altos;
  return (x & altos) | abaixo | temZero(x ^ (uns * '"')) | temZero(x ^ (uns * '\\'));
}

static_assert(std::endian::native == std::endian::little, "aVer reads the lowest address as the lowest byte");

// Where the next byte from `i` on that needs a look is (`s.size()` when none):
// 8 bytes at a time, then one by one.
size_t proximoAVer(std::string_view s, size_t i) {
  for (; i + 8 <= s.size(); i += 8)
    if (uint64_t m = aVer(s.data() + i))
      return i + static_cast<size_t>(std::countr_zero(m)) / 8;
  while (i < s.size() && kComoEsta[static_cast<unsigned char>(s[i])])
    ++i;
  return i;
}

} // namespace

void textoJson(std::string &saida, std::string_view s) {
  static const char *hex = "0123456789abcdef";
  const size_t comeco = saida.size();
  saida += '"';
  size_t inicio = 0;
  for (size_t i = proximoAVer(s, 0); i < s.size(); i = proximoAVer(s, i)) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = sequenciaUtf8(s, i);
      if (n == 0) {
        // Invalid bytes become U+FFFD, as everywhere else in the service.
        saida.resize(comeco);
        saida += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
      }
      i += n;
      continue;
    }
    saida.append(s, inicio, i - inicio);
    inicio = ++i;
    switch (c) {
    case '"':
      saida += "\\\"";
      break;
    case '\\':
      saida += "\\\\";
      break;
    case '\b':
      saida += "\\b";
      break;
    case '\f':
      saida += "\\f";
      break;
    case '\n':
      saida += "\\n";
      break;
    case '\r':
      saida += "\\r";
      break;
    case '\t':
      saida += "\\t";
      break;
    default:
      saida += "\\u00";
      saida += hex[c >> 4];
      saida += hex[c & 0xF];
    }
  }
  saida.append(s, inicio, std::string_view::npos);
  saida += '"';
}

EscritorJson::EscritorJson(bool resposta) : saida_(reserva::tomar()) {
  if (resposta)
    saida_ += kInicioResposta;
}

EscritorJson &EscritorJson::texto(std::string_view s) {
  valor();
  textoJson(saida_, s);
  return *this;
}

EscritorJson &EscritorJson::numero(double x) {
  if (!std::isfinite(x))
    return nulo();
  valor();
  char buf[64];
  char *fim = nlohmann::detail::to_chars(buf, buf + sizeof buf, x);
  saida_.append(buf, fim);
  return *this;
}

EscritorJson &EscritorJson::inteiro(int64_t x) {
  valor();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  saida_.append(buf, r.ptr);
  return *this;
}

EscritorJson &EscritorJson::booleano(bool x) {
  valor();
  saida_ += x ? "true" : "false";
  return *this;
}

EscritorJson &EscritorJson::nulo() {
  valor();
  saida_ += "null";
  return *this;
}

EscritorJson &EscritorJson::bruto(std::string_view json) {
  valor();
  saida_.append(json);
  return *this;
}

EscritorJson &EscritorJson::documento(std::string_view armazenado, bool blob) {
  valor();
  escreverDocumento(saida_, armazenado, blob);
  return *this;
}

EscritorJson &EscritorJson::textoOuNulo(const std::optional<std::string> &v) { return v ? texto(*v) : nulo(); }

} // namespace lavrinox
