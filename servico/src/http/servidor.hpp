#pragma once
// HTTP side of the service: the tRPC routes, CORS, body limit, logging.
#include "rotas/contexto.hpp"

#include <functional>
#include <memory>

namespace httplib {
class Server;
}

namespace lavrinox {

// One tRPC call, independent of the HTTP library: answers the status and body.
struct RespostaHttp {
  int status;
  std::string corpo;
};
RespostaHttp atenderChamada(Servico &s, const TabelaProcedimentos &tabela, const std::string &metodo,
                            const std::string &caminho, const std::string *entradaTexto,
                            const std::string &authorization);

// Builds the server (TLS when certificate and key are set) with every route.
std::unique_ptr<httplib::Server> criarServidor(Servico &s);
// After binding: a backlog that takes a burst of simultaneous connections
// (the library listens with a backlog of 5).
void ampliarFila(httplib::Server &svr);

} // namespace lavrinox
