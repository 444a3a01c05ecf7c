#pragma once
// Whether a text is JSON, checked without building it: a zone set of tens of
// thousands of coordinates is checked by simdjson instead of the JSON reader.
#include <string_view>

namespace lavrinox {

// One JSON value, as nlohmann's reader takes it (strict, no comments): one
// leading byte-order mark skipped, and a NUL byte outside strings ends the
// text, as it does for that reader.
bool jsonValido(std::string_view texto);

} // namespace lavrinox
