#include "wire/json_valido.hpp"

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace lavrinox {

namespace {

// What the JSON reader reads of a text: up to a NUL byte, past one leading
// byte-order mark.
std::string_view comoOLeitorLe(std::string_view t) {
  t = t.substr(0, t.find('\0'));
  if (t.substr(0, 3) == "\xEF\xBB\xBF")
    t.remove_prefix(3);
  return t;
}

} // namespace

bool jsonValido(std::string_view texto) {
  // simdjson takes what the reader takes but integers past 64 bits (read as
  // doubles by the reader); anything it refuses, rare in a document, is left
  // to the reader itself.
  thread_local simdjson::dom::parser leitor;
  simdjson::dom::element valor;
  if (leitor.parse(simdjson::padded_string(comoOLeitorLe(texto))).get(valor) == simdjson::SUCCESS)
    return true;
  return nlohmann::json::accept(texto);
}

} // namespace lavrinox
