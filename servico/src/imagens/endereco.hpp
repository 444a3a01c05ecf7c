#pragma once
// Addresses that come from outside (catalogue links, band files): their
// origin, and whether they may be used.
#include <optional>
#include <string>
#include <vector>

namespace lavrinox::imagens {

// "scheme://host[:port]" of an http or https address, lower-cased, without
// the scheme's default port. Nothing for any other scheme, for user
// information in the address, or for blanks and characters an address does
// not carry.
std::optional<std::string> origemDe(const std::string &url);

// Whether the address's origin is one of `permitidas` (compared as origins).
bool origemPermitida(const std::string &url, const std::vector<std::string> &permitidas);

} // namespace lavrinox::imagens
