#include "enderecos.h"

#include <algorithm>
#include <cctype>

namespace lavrinox {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool printable_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

// The origin at the start of an address ends there or before its path, query or fragment.
bool starts_with_origin(std::string_view address, std::string_view origin) {
    if (address.size() < origin.size() || lower(address.substr(0, origin.size())) != lower(origin)) return false;
    return address.size() == origin.size() ||
           std::string_view("/?#").find(address[origin.size()]) != std::string_view::npos;
}

}  // namespace

std::optional<AddressParts> address_parts(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const auto scheme = address.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front())) ||
        !std::all_of(scheme.begin(), scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return std::nullopt;
    AddressParts parts{lower(scheme), {}};
    auto rest = address.substr(colon + 1);
    if (!rest.starts_with("//")) return parts;
    rest.remove_prefix(2);
    auto authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = lower(authority.substr(0, close + 1));
    } else {
        parts.host = lower(authority.substr(0, authority.find(':')));
    }
    return parts;
}

std::optional<std::string> apply_request_rules(const RequestRules& rules, std::string_view address) {
    std::string result(address);
    for (const auto& [from, to] : rules.rewrites) {
        if (starts_with_origin(result, from)) {
            result = to + result.substr(from.size());
            break;
        }
    }
    const auto parts = address_parts(result);
    if (!parts || parts->scheme == "file") return std::nullopt;
    if (!rules.allow_only) return result;
    for (const auto& allowed : *rules.allow_only) {
        const auto entry = address_parts(allowed);
        if (!entry || entry->scheme != parts->scheme) continue;
        if (allowed.ends_with(":") || entry->host == parts->host) return result;
    }
    return std::nullopt;
}

std::optional<std::string> page_address_of_link(std::string_view link) {
    if (!printable_ascii(link) || !starts_with_origin(link, kPageOrigin)) return std::nullopt;
    auto rest = link.substr(kPageOrigin.size());
    if (rest.empty() || rest.front() != '/') return std::string(kPageOrigin) + "/index.html" + std::string(rest);
    return std::string(kPageOrigin) + std::string(rest);
}

std::optional<std::string> start_link(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments)
        if (auto address = page_address_of_link(argument)) return address;
    return std::nullopt;
}

}  // namespace lavrinox
