#pragma once
// Wall-clock times as the service stores and answers them.
#include <cstdint>
#include <string>

namespace lavrinox {

int64_t agoraSegundos();
// ISO 8601 in UTC with milliseconds, e.g. 2026-03-01T12:00:00.000Z.
std::string agoraIso();
std::string isoDeSegundos(int64_t segundos);

} // namespace lavrinox
