#pragma once
// The HTTP transport (Boost.Beast on Asio): event-driven connections with
// deadlines for headers, body and answer, a bound on open connections,
// pipelined requests answered in order, procedures run on worker pools.
#include "servico.hpp"

#include <memory>
#include <string>

namespace lavrinox {

class Servidor {
public:
  // TLS when the configuration names a certificate and a key; throws when
  // they cannot be loaded.
  explicit Servidor(Servico &s);
  ~Servidor();
  // Binds and listens; answers the port (a free one for 0).
  int escutar(const std::string &endereco, int porta);
  // Serves until `parar`.
  void executar();
  void parar();
  bool tls() const;

  struct Impl; // shared with the connections

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace lavrinox
