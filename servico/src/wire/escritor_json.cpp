#include "wire/escritor_json.hpp"

#include "wire/reserva.hpp"

#include <array>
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
  if (n == 0 || c < 0xC2 || c > 0xF4 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return 0;
  auto c1 = static_cast<unsigned char>(s[i + 1]);
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
    return 0;
  return n;
}

// Bytes written as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kComoEsta = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return t;
}();

// Whether the 8 bytes at `p` are all written as they are (none below 0x20, none
// a quote or a backslash, none of 0x80 or more), tested together.
bool oitoComoEstao(const char *p) {
  constexpr uint64_t uns = 0x0101010101010101ull, altos = 0x8080808080808080ull;
  uint64_t x;
  std::memcpy(&x, p, 8);
  auto temZero = [](uint64_t v) { return (v - uns) & ~v & altos; };
  uint64_t abaixo = (x - uns * 0x20) & ~x & altos;
  return ((x & altos) | abaixo | temZero(x ^ (uns * '"')) | temZero(x ^ (uns * '\\'))) == 0;
}

} // namespace

EscritorJson::EscritorJson(bool resposta) : saida_(reserva::tomar()) {
  if (resposta) saida_ += kInicioResposta;
}

void EscritorJson::valor() {
  if (depoisDeChave_) {
    depoisDeChave_ = false;
    return;
  }
  if (abertos_.empty()) return;
  if (!abertos_.back().vazio) saida_ += ',';
  abertos_.back().vazio = false;
}

void EscritorJson::abrir(char c) {
  valor();
  saida_ += c;
  abertos_.push_back({c == '{' ? '}' : ']', true});
}

EscritorJson &EscritorJson::objeto() {
  abrir('{');
  return *this;
}

EscritorJson &EscritorJson::lista() {
  abrir('[');
  return *this;
}

EscritorJson &EscritorJson::fim() {
  saida_ += abertos_.back().fecho;
  abertos_.pop_back();
  return *this;
}

EscritorJson &EscritorJson::chave(std::string_view nome) {
  valor();
  aspas(nome);
  saida_ += ':';
  depoisDeChave_ = true;
  return *this;
}

void EscritorJson::aspas(std::string_view s) {
  static const char *hex = "0123456789abcdef";
  const size_t comeco = saida_.size();
  saida_ += '"';
  size_t inicio = 0;
  for (size_t i = 0; i < s.size();) {
    if (i + 8 <= s.size() && oitoComoEstao(s.data() + i)) {
      i += 8;
      continue;
    }
    auto c = static_cast<unsigned char>(s[i]);
    if (kComoEsta[c]) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      size_t n = sequenciaUtf8(s, i);
      if (n == 0) {
        // Invalid bytes become U+FFFD, as everywhere else in the service.
        saida_.resize(comeco);
        saida_ += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
      }
      i += n;
      continue;
    }
    saida_.append(s, inicio, i - inicio);
    inicio = ++i;
    switch (c) {
    case '"':
      saida_ += "\\\"";
      break;
    case '\\':
      saida_ += "\\\\";
      break;
    case '\b':
      saida_ += "\\b";
      break;
    case '\f':
      saida_ += "\\f";
      break;
    case '\n':
      saida_ += "\\n";
      break;
    case '\r':
      saida_ += "\\r";
      break;
    case '\t':
      saida_ += "\\t";
      break;
    default:
      saida_ += "\\u00";
      saida_ += hex[c >> 4];
      saida_ += hex[c & 0xF];
    }
  }
  saida_.append(s, inicio, std::string_view::npos);
  saida_ += '"';
}

EscritorJson &EscritorJson::texto(std::string_view s) {
  valor();
  aspas(s);
  return *this;
}

EscritorJson &EscritorJson::numero(double x) {
  if (!std::isfinite(x)) return nulo();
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

EscritorJson &EscritorJson::textoOuNulo(const std::optional<std::string> &v) { return v ? texto(*v) : nulo(); }

} // namespace lavrinox
