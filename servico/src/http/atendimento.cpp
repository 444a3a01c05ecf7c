#include "http/atendimento.hpp"

#include "auth/sessoes.hpp"
#include "relogio.hpp"
#include "rotas/contexto.hpp"
#include "wire/alvo.hpp"
#include "wire/json_bruto.hpp"

#include <cstdio>
#include <unordered_map>

namespace lavrinox {

namespace {

const char *kTipoJson = "application/json";

RespostaHttp erro(CodigoErro codigo, const std::string &mensagem, const std::string &caminho = "") {
  return {statusHttp(codigo), envelopeErro(codigo, mensagem, caminho), {}, {}};
}

bool origemAceita(const Servico &s, const Pedido &p) {
  return !p.origem.empty() && origemPermitida(s.config.origens, p.origem);
}

void cabecalhosComuns(const Servico &s, const Pedido &p, RespostaHttp &r) {
  r.cabecalhos.emplace_back("Content-Type", kTipoJson);
  if (origemAceita(s, p)) {
    r.cabecalhos.emplace_back("Access-Control-Allow-Origin", p.origem);
    r.cabecalhos.emplace_back("Vary", "Origin");
  }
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

// Documents are kept as sent, but no input may nest deeper than this.
constexpr size_t kProfundidadeMaxima = 256;

RespostaHttp chamar(Servico &s, const Procedimento &p, const std::string &metodo, const std::string &caminho,
                    const std::string *entradaTexto, const Pedido &pedido) {
  bool query = p.tipo == TipoProcedimento::CONSULTA;
  if ((query && metodo != "GET") || (!query && metodo != "POST"))
    return erro(CodigoErro::METHOD_NOT_SUPPORTED,
                query ? "Este procedimento é uma consulta: use GET." : "Este procedimento é uma alteração: use POST.",
                caminho);
  try {
    nlohmann::json valor = nlohmann::json::value_t::discarded;
    std::string bruto;
    if (entradaTexto && !entradaTexto->empty()) {
      bruto = semMarcaDeOrdem(*entradaTexto);
      if (!profundidadeAceitavel(bruto, kProfundidadeMaxima))
        return erro(CodigoErro::BAD_REQUEST, "A entrada tem níveis aninhados demais.", caminho);
      valor = nlohmann::json::parse(bruto, nullptr, false);
      if (valor.is_discarded()) return erro(CodigoErro::PARSE_ERROR, "A entrada não é um JSON válido.", caminho);
    }
    Banco::Versao versao = s.banco.versao();
    std::optional<Chamador> chamador;
    if (!pedido.authorization.empty()) chamador = autenticarReaproveitando(s, pedido.authorization, versao);
    exigirAcesso(p, chamador);
    std::string chave;
    if (query && p.reaproveitar == Reaproveitar::SIM && chamador) {
      chave = caminho + '\n' + chamador->usuarioId + '\n' + chamador->orgId.value_or("") + '\n' + bruto;
      if (const std::string *corpo = reaproveitadas.achar(chave, versao)) return {200, *corpo, {}, {}};
    }
    Entrada entrada(std::move(valor), std::move(bruto));
    Chamada chamada{s, entrada, std::move(chamador), pedido.cliente};
    std::string corpo = p.executar(chamada).envelope();
    if (!chave.empty()) reaproveitadas.guardar(std::move(chave), versao, corpo);
    return {200, std::move(corpo), {}, {}};
  } catch (const ErroRpc &e) {
    auto r = erro(e.codigo(), e.what(), caminho);
    r.atraso = e.atraso();
    return r;
  } catch (const std::exception &) {
    std::fprintf(stderr, "falha interna em %s\n", caminho.c_str());
    return erro(CodigoErro::INTERNAL_SERVER_ERROR, "Erro interno do serviço. Tente novamente.", caminho);
  }
}

bool hostAceito(const Servico &s, const Pedido &p) {
  std::string nome = nomeDoHost(p.host);
  if (nome.empty()) return false;
  if (nome == "127.0.0.1" || nome == "localhost" || nome == "::1" || nome == nomeDoHost(s.config.endereco))
    return true;
  for (const auto &publico : s.config.nomesPublicos)
    if (nome == nomeDoHost(publico)) return true;
  return false;
}

} // namespace

std::optional<RespostaHttp> respostaImediata(Servico &s, const Pedido &p) {
  std::optional<RespostaHttp> r;
  auto alvo = decodificarAlvo(p.alvo);
  if (!hostAceito(s, p)) {
    // A page of another site reaching a loopback service through its own name.
    r = erro(CodigoErro::FORBIDDEN, "Endereço do serviço não reconhecido.");
  } else if (!p.origem.empty() && !origemAceita(s, p)) {
    // Refused before any procedure runs, whatever the content type.
    r = erro(CodigoErro::FORBIDDEN, "Origem não permitida.");
  } else if (p.metodo == "OPTIONS") {
    if (p.origem.empty()) {
      r = erro(CodigoErro::FORBIDDEN, "Origem não permitida.");
    } else {
      r = RespostaHttp{204, "", {}, {}};
      r->cabecalhos = {{"Access-Control-Allow-Origin", p.origem},
                       {"Vary", "Origin"},
                       {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
                       {"Access-Control-Allow-Headers", "authorization, content-type"},
                       {"Access-Control-Max-Age", "600"}};
      return r;
    }
  } else if (!alvo) {
    r = erro(CodigoErro::BAD_REQUEST, "Endereço inválido.");
  } else if (alvo->caminho == "/saude" && p.metodo == "GET") {
    // The HTTP floor for benchmarks: no database, no token.
    r = RespostaHttp{200, R"({"ok":true})", {}, {}};
  } else if (nomeProcedimento(alvo->caminho).empty()) {
    r = erro(CodigoErro::NOT_FOUND, "Endereço não encontrado.");
  } else if (p.metodo != "GET" && p.metodo != "POST") {
    r = erro(CodigoErro::METHOD_NOT_SUPPORTED, "Método não suportado.");
  } else if (!p.codificacao.empty() && p.codificacao != "identity") {
    // A compressed body could expand far past the body limit.
    r = erro(CodigoErro::UNSUPPORTED_MEDIA_TYPE, "Corpos comprimidos não são aceitos.");
  } else if (!tabelaProcedimentos().contains(std::string(nomeProcedimento(alvo->caminho)))) {
    std::string nome(nomeProcedimento(alvo->caminho));
    r = erro(CodigoErro::NOT_FOUND, "Procedimento não encontrado: " + nome + ".", nome);
  } else {
    return std::nullopt;
  }
  cabecalhosComuns(s, p, *r);
  return r;
}

RespostaHttp atenderProcedimento(Servico &s, const Pedido &p) {
  auto alvo = decodificarAlvo(p.alvo);
  std::string nome(nomeProcedimento(alvo->caminho));
  const std::string *entrada = nullptr;
  if (p.metodo == "GET") {
    if (alvo->entrada) entrada = &*alvo->entrada;
  } else {
    entrada = &p.corpo;
  }
  auto r = chamar(s, tabelaProcedimentos().at(nome), p.metodo, nome, entrada, p);
  cabecalhosComuns(s, p, r);
  return r;
}

bool chamadaLenta(const Pedido &p) {
  auto alvo = decodificarAlvo(p.alvo);
  if (!alvo) return false;
  auto it = tabelaProcedimentos().find(std::string(nomeProcedimento(alvo->caminho)));
  return it != tabelaProcedimentos().end() && it->second.fila == Fila::SENHA;
}

} // namespace lavrinox
