#pragma once
// The request target of the wire form: `/trpc/<procedure>` and the one query
// parameter `input`, percent-decoded as URLSearchParams does.
#include <optional>
#include <string>
#include <string_view>

namespace lavrinox {

struct Alvo {
  std::string caminho;                // decoded path
  std::optional<std::string> entrada; // decoded `input`, when present
};

// Nothing when the target is not an origin-form path or a percent escape is broken.
std::optional<Alvo> decodificarAlvo(std::string_view alvo);

// The procedure name of a `/trpc/<name>` path; empty otherwise.
std::string_view nomeProcedimento(std::string_view caminho);

// The host name of a Host header (without port and IPv6 brackets), lower-cased.
std::string nomeDoHost(std::string_view host);

} // namespace lavrinox
