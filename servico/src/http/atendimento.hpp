#pragma once
// What the service answers for one HTTP request, independent of the transport:
// Host and Origin checks, CORS, the health route and the tRPC procedures.
#include "servico.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lavrinox {

// One request as the transport hands it over.
struct Pedido {
  std::string metodo; // GET, POST, OPTIONS, ...
  std::string alvo;   // path and query as sent
  std::string corpo;
  std::string authorization, origem, host;
  std::string codificacao; // Content-Encoding
  std::string cliente;     // the peer's address
};

struct RespostaHttp {
  int status = 200;
  std::string corpo;
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  // Held back before it is sent (failed sign-ins), without holding a worker.
  std::chrono::milliseconds atraso{0};
  // An answer shared by every caller it is sent to; when set, the body.
  std::shared_ptr<const std::string> partilhado;
};

// Answers what needs no procedure (refusals, preflight, health); nothing when
// the request is a procedure call, which `atenderProcedimento` answers.
std::optional<RespostaHttp> respostaImediata(Servico &s, const Pedido &p);
RespostaHttp atenderProcedimento(Servico &s, const Pedido &p);
// The answer of a query when the shared caches already hold it (token check
// and answer): given without a worker, since nothing runs.
std::optional<RespostaHttp> respostaGuardada(Servico &s, const Pedido &p);
// Whether the call hashes passwords (run apart, so it cannot hold the other calls up).
bool chamadaLenta(const Pedido &p);

inline RespostaHttp atender(Servico &s, const Pedido &p) {
  auto r = respostaImediata(s, p);
  RespostaHttp resposta = r ? std::move(*r) : atenderProcedimento(s, p);
  if (resposta.partilhado) resposta.corpo = *resposta.partilhado;
  return resposta;
}

} // namespace lavrinox
