#include "http/servidor.hpp"

#include "auth/sessoes.hpp"
#include "relogio.hpp"

#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <sys/socket.h>
#include <unordered_map>

namespace lavrinox {

namespace {

const char *kTipoJson = "application/json";

void registrar(const Servico &s, const std::string &metodo, const std::string &caminho, int status,
               std::chrono::steady_clock::time_point inicio) {
  if (!s.config.registrarPedidos) return;
  static std::mutex trava;
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
  std::lock_guard<std::mutex> g(trava);
  std::fprintf(stderr, "%s %s %d %.1fms\n", metodo.c_str(), caminho.c_str(), status, ms);
}

RespostaHttp erro(CodigoErro codigo, const std::string &mensagem, const std::string &caminho) {
  return {statusHttp(codigo), envelopeErro(codigo, mensagem, caminho)};
}

void cabecalhosCors(const Servico &s, const httplib::Request &req, httplib::Response &res) {
  auto origem = req.get_header_value("Origin");
  if (origem.empty() || !origemPermitida(s.config.origens, origem)) return;
  res.set_header("Access-Control-Allow-Origin", origem);
  res.set_header("Vary", "Origin");
}

// Answers of queries, per thread, kept while the data version is unchanged.
class Reaproveitadas {
public:
  const std::string *achar(const std::string &chave, const Banco::Versao &v) const {
    auto it = itens_.find(chave);
    return it != itens_.end() && it->second.versao == v ? &it->second.corpo : nullptr;
  }
  void guardar(std::string chave, const Banco::Versao &v, const std::string &corpo) {
    if (corpo.size() > kMaiorCorpo) return;
    if (itens_.size() >= kItens || bytes_ + corpo.size() > kBytes) {
      itens_.clear();
      bytes_ = 0;
    }
    auto &item = itens_[std::move(chave)];
    bytes_ = bytes_ - item.corpo.size() + corpo.size();
    item = {v, corpo};
  }

private:
  static constexpr size_t kItens = 64;
  static constexpr size_t kMaiorCorpo = 512 * 1024;
  static constexpr size_t kBytes = 2 * 1024 * 1024; // per thread
  struct Item {
    Banco::Versao versao;
    std::string corpo;
  };
  std::unordered_map<std::string, Item> itens_;
  size_t bytes_ = 0;
};

thread_local Reaproveitadas reaproveitadas;

// The check of an access token, kept per thread while the data version is
// unchanged (revocation, disabling and removal are writes); expiry is
// checked on every call.
std::optional<Chamador> autenticarReaproveitando(Servico &s, const std::string &authorization,
                                                 const Banco::Versao &versao) {
  struct Item {
    Banco::Versao versao;
    Chamador chamador;
  };
  thread_local std::unordered_map<std::string, Item> itens;
  auto it = itens.find(authorization);
  if (it != itens.end() && it->second.versao == versao) {
    if (agoraSegundos() < it->second.chamador.expiraEm) return it->second.chamador;
    itens.erase(it);
    return std::nullopt;
  }
  auto chamador = autenticar(s, authorization);
  if (chamador) {
    if (itens.size() >= 256) itens.clear();
    itens[authorization] = {versao, *chamador};
  }
  return chamador;
}

} // namespace

RespostaHttp atenderChamada(Servico &s, const TabelaProcedimentos &tabela, const std::string &metodo,
                            const std::string &caminho, const std::string *entradaTexto,
                            const std::string &authorization) {
  auto it = tabela.find(caminho);
  if (it == tabela.end())
    return erro(CodigoErro::NOT_FOUND, "Procedimento não encontrado: " + caminho + ".", caminho);
  const Procedimento &p = it->second;
  bool query = p.tipo == TipoProcedimento::CONSULTA;
  if ((query && metodo != "GET") || (!query && metodo != "POST"))
    return erro(CodigoErro::METHOD_NOT_SUPPORTED,
                query ? "Este procedimento é uma consulta: use GET."
                      : "Este procedimento é uma alteração: use POST.",
                caminho);
  try {
    nlohmann::json valor = nlohmann::json::value_t::discarded;
    std::string bruto;
    if (entradaTexto && !entradaTexto->empty()) {
      valor = nlohmann::json::parse(*entradaTexto, nullptr, false);
      if (valor.is_discarded())
        return erro(CodigoErro::PARSE_ERROR, "A entrada não é um JSON válido.", caminho);
      bruto = *entradaTexto;
    }
    Banco::Versao versao = s.banco.versao();
    std::optional<Chamador> chamador;
    if (!authorization.empty()) chamador = autenticarReaproveitando(s, authorization, versao);
    exigirAcesso(p, chamador);
    std::string chave;
    if (query && p.reaproveitar == Reaproveitar::SIM && chamador) {
      chave = caminho + '\n' + chamador->usuarioId + '\n' + chamador->orgId.value_or("") + '\n' + bruto;
      if (const std::string *corpo = reaproveitadas.achar(chave, versao)) return {200, *corpo};
    }
    Entrada entrada(std::move(valor), std::move(bruto));
    Chamada chamada{s, entrada, std::move(chamador)};
    std::string corpo = p.executar(chamada).envelope();
    if (!chave.empty()) reaproveitadas.guardar(std::move(chave), versao, corpo);
    return {200, std::move(corpo)};
  } catch (const ErroRpc &e) {
    return erro(e.codigo(), e.what(), caminho);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "falha interna em %s\n", caminho.c_str());
    return erro(CodigoErro::INTERNAL_SERVER_ERROR, "Erro interno do serviço. Tente novamente.", caminho);
  }
}

void ampliarFila(httplib::Server &svr) {
  struct Acesso : httplib::Server {
    static auto membro() { return &Acesso::svr_sock_; }
  };
  ::listen((svr.*Acesso::membro()).load(), SOMAXCONN);
}

std::unique_ptr<httplib::Server> criarServidor(Servico &s) {
  std::unique_ptr<httplib::Server> svr;
  if (!s.config.certificado.empty() || !s.config.chave.empty())
    svr = std::make_unique<httplib::SSLServer>(s.config.certificado.c_str(), s.config.chave.c_str());
  else
    svr = std::make_unique<httplib::Server>();
  if (!svr->is_valid()) return nullptr;

  tabelaProcedimentos(); // a malformed table stops the start
  int fios = s.config.fios;
  svr->new_task_queue = [fios] { return new httplib::ThreadPool(static_cast<size_t>(fios)); };
  svr->set_payload_max_length(s.config.limiteCorpo);
  svr->set_keep_alive_max_count(100000);
  svr->set_tcp_nodelay(true);

  auto trpc = [&s](const httplib::Request &req, httplib::Response &res) {
    auto inicio = std::chrono::steady_clock::now();
    std::string caminho = req.matches[1];
    const std::string *entrada = nullptr;
    std::string textoQuery;
    if (req.method == "GET") {
      if (req.has_param("input")) {
        textoQuery = req.get_param_value("input");
        entrada = &textoQuery;
      }
    } else {
      entrada = &req.body;
    }
    auto r = atenderChamada(s, tabelaProcedimentos(), req.method, caminho, entrada,
                            req.get_header_value("Authorization"));
    cabecalhosCors(s, req, res);
    res.status = r.status;
    res.set_content(r.corpo, kTipoJson);
    registrar(s, req.method, caminho, r.status, inicio);
  };
  svr->Get(R"(/trpc/([^/?]+))", trpc);
  svr->Post(R"(/trpc/([^/?]+))", trpc);

  svr->Options(R"(/.*)", [&s](const httplib::Request &req, httplib::Response &res) {
    auto origem = req.get_header_value("Origin");
    if (origem.empty() || !origemPermitida(s.config.origens, origem)) {
      res.status = 403;
      return;
    }
    cabecalhosCors(s, req, res);
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "authorization, content-type");
    res.set_header("Access-Control-Max-Age", "600");
    res.status = 204;
  });

  // The HTTP floor for benchmarks: no database, no token.
  svr->Get("/saude", [](const httplib::Request &, httplib::Response &res) {
    res.set_content(R"({"ok":true})", kTipoJson);
  });

  // Failures the library answers itself (unknown path, body too large, ...).
  svr->set_error_handler(httplib::Server::HandlerWithResponse([&s](const httplib::Request &req,
                                                                   httplib::Response &res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    CodigoErro codigo = CodigoErro::INTERNAL_SERVER_ERROR;
    std::string mensagem = "Erro interno do serviço. Tente novamente.";
    if (res.status == 413) {
      codigo = CodigoErro::PAYLOAD_TOO_LARGE;
      mensagem = "A requisição é grande demais (limite de " +
                 std::to_string(s.config.limiteCorpo / (1024 * 1024)) + " MB).";
    } else if (res.status == 404) {
      codigo = CodigoErro::NOT_FOUND;
      mensagem = "Endereço não encontrado.";
    } else if (res.status == 403) {
      return httplib::Server::HandlerResponse::Unhandled;
    } else if (res.status >= 400 && res.status < 500) {
      codigo = CodigoErro::BAD_REQUEST;
      mensagem = "Requisição inválida.";
    }
    cabecalhosCors(s, req, res);
    res.status = statusHttp(codigo);
    res.set_content(envelopeErro(codigo, mensagem, ""), kTipoJson);
    return httplib::Server::HandlerResponse::Handled;
  }));
  svr->set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
    res.status = 500;
    res.set_content(envelopeErro(CodigoErro::INTERNAL_SERVER_ERROR,
                                 "Erro interno do serviço. Tente novamente.", ""),
                    kTipoJson);
  });
  return svr;
}

} // namespace lavrinox
