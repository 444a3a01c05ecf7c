#pragma once
// The raw text of each member of a top-level JSON object, so documents can be
// stored exactly as the caller wrote them.
#include <map>
#include <string>
#include <string_view>

namespace lavrinox {

// `texto` must already be valid JSON. Answers an empty map when it is not an
// object. A repeated key keeps its last value, as JSON readers do.
std::map<std::string, std::string_view> membrosBrutos(std::string_view texto);

// The text without one leading UTF-8 byte-order mark, so the JSON reader and
// `membrosBrutos` read the same characters.
std::string semMarcaDeOrdem(std::string_view texto);
// Whether no array or object nests deeper than `maximo` (strings skipped).
bool profundidadeAceitavel(std::string_view texto, size_t maximo);

} // namespace lavrinox
