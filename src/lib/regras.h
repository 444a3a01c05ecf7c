#pragma once
// The request rules of the host's test build, applied by its web processes' extension:
// local files refused (as the shipped extension does), origins rewritten (the page's service
// address to this run's service), only some addresses let through.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lavrinox {

// The web process's message to the window for a request it refused (the address as text).
inline constexpr const char *kRefusedRequestMessage = "lavrinox-recusado";

struct RequestRules {
  // Origin to origin ("http://127.0.0.1:7431" -> "http://127.0.0.1:40123"), applied first.
  std::vector<std::pair<std::string, std::string>> rewrites;
  // When set, only these load: "scheme:" admits a scheme, "scheme://host" a host on any port.
  std::optional<std::vector<std::string>> allow_only;
};

// The address to load instead, or nothing when the request is refused.
std::optional<std::string> apply_request_rules(const RequestRules &rules, std::string_view address);

// A content security policy that admits each rewritten origin wherever it admitted the
// original one (an exact source, or a "*." wildcard over its host).
std::string policy_with_rewrites(std::string_view policy, const RequestRules &rules);

} // namespace lavrinox
