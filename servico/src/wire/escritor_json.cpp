#include "wire/escritor_json.hpp"

#include "wire/documento_comprimido.hpp"
#include "wire/reserva.hpp"
#include "wire/varredura.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace lavrinox {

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
