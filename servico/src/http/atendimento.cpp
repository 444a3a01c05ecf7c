#include "http/atendimento.hpp"

#include "auth/sessoes.hpp"
#include "relogio.hpp"
#include "rotas/contexto.hpp"
#include "wire/alvo.hpp"
#include "wire/json_bruto.hpp"
#include "wire/json_valido.hpp"
#include "wire/reserva.hpp"
#include "wire/sem_espaco.hpp"

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace lavrinox {

namespace {

const char *kTipoJson = "application/json";

RespostaHttp erro(CodigoErro codigo, const std::string &mensagem, const std::string &caminho = "") {
  return {statusHttp(codigo), envelopeErro(codigo, mensagem, caminho), {}, {}, {}};
}

bool origemAceita(const Servico &s, const std::string &origem) {
  return !origem.empty() && origemPermitida(s.config.origens, origem);
}

void cabecalhosComuns(const Servico &s, const std::string &origem, RespostaHttp &r) {
  r.cabecalhos.emplace_back("Content-Type", kTipoJson);
  if (origemAceita(s, origem)) {
    r.cabecalhos.emplace_back("Access-Control-Allow-Origin", origem);
    r.cabecalhos.emplace_back("Vary", "Origin");
  }
}

// An answer text shared with the cache, with the request's headers.
RespostaHttp respostaPartilhada(const Servico &s, const std::string &origem, std::shared_ptr<const std::string> corpo) {
  RespostaHttp r{200, "", {}, {}, {}};
  r.partilhado = std::move(corpo);
  cabecalhosComuns(s, origem, r);
  return r;
}

size_t tamanhoTexto(const std::string &t) { return t.size(); }
size_t tamanhoChamador(const std::optional<Chamador> &) { return sizeof(Chamador) + 256; }

} // namespace

// Answers of queries and checks of access tokens, shared by all threads.
struct CachesDeAtendimento {
  explicit CachesDeAtendimento(Servico &s)
      : respostas(s.banco.geracoes(), s.config.cacheRespostas * 1024 * 1024, s.config.cacheRespostas * 1024 * 1024 / 4),
        acessos(s.banco.geracoes(), 8 * 1024 * 1024, 4096) {}
  Reaproveitamento<std::string> respostas;
  Reaproveitamento<std::optional<Chamador>> acessos;
};

namespace {

CachesDeAtendimento &caches(Servico &s) {
  std::call_once(s.cachesCriados, [&] { s.caches = std::make_shared<CachesDeAtendimento>(s); });
  return *s.caches;
}

// Answers of a member's procedures change with their organisation's writes only.
std::optional<std::string> orgDaResposta(const Procedimento &p, const Chamador &c) {
  return p.acesso == Permissao::MEMBRO ? c.orgId : std::nullopt;
}

// The check of an access token, kept while nothing it read is written
// (revocation, disabling and removal are writes); expiry is checked on every call.
using ChamadorGuardado = std::shared_ptr<const std::optional<Chamador>>;

ChamadorGuardado autenticarReaproveitando(Servico &s, const std::string &authorization, bool fresco) {
  if (!fresco)
    return std::make_shared<const std::optional<Chamador>>(autenticar(s, authorization));
  auto chamador = caches(s).acessos.obter(
      authorization, std::nullopt,
      [&] {
        s.banco.lerDoZero();
        auto c = autenticar(s, authorization);
        std::optional<Tabelas> lidas;
        if (c)
          lidas = s.banco.lidas();
        return std::pair{std::make_shared<const std::optional<Chamador>>(std::move(c)), lidas};
      },
      tamanhoChamador);
  return chamador;
}

bool vigente(const ChamadorGuardado &c) { return c && *c && agoraSegundos() < (*c)->expiraEm; }

// What an answer depends on besides the stored data: the procedure, its input
// and who asks (user and their name and e-mail as the token check read them,
// organisation, role and the portfolio that limits what they see).
std::string chaveDaResposta(std::string_view caminho, const Chamador &c, std::string_view entrada) {
  // Every field of the token check that an answer may show or filter by.
  auto ou = [](const std::optional<std::string> &t) { return t ? std::string_view(*t) : std::string_view(); };
  std::string_view partes[] = {caminho,
                               c.usuarioId,
                               c.nome,
                               c.email,
                               ou(c.orgId),
                               c.orgTipo,
                               ou(c.tecnicoId),
                               c.papel ? textoDePapel(*c.papel) : "-",
                               c.adminPlataforma ? "A" : "-"};
  size_t tamanho = entrada.size();
  for (auto parte : partes)
    tamanho += parte.size() + 1;
  std::string chave;
  chave.reserve(tamanho);
  for (auto parte : partes)
    chave.append(parte).push_back('\n');
  return chave.append(entrada);
}

// Documents are kept as sent, but no input may nest deeper than this.
constexpr size_t kProfundidadeMaxima = 256;

// The input as a tree; when its object members are documents, each stays an
// empty object there (the body takes it as sent from the text), so a zone set
// of thousands of coordinates is checked but never built.
nlohmann::json lerEntrada(const Procedimento &p, const std::string &bruto) {
  if (p.objetos == Objetos::VALORES)
    return nlohmann::json::parse(bruto, nullptr, false);
  if (!jsonValido(bruto))
    return nlohmann::json::value_t::discarded;
  size_t inicio = bruto.find_first_not_of(" \t\n\r");
  if (inicio == std::string::npos || bruto[inicio] != '{') {
    // No object (refused later), or one behind a second byte-order mark,
    // which the reader skips and `membrosBrutos` does not: its object
    // members are left out, as they are not found as documents either.
    using Evento = nlohmann::json::parse_event_t;
    return nlohmann::json::parse(
        bruto, [](int nivel, Evento e, nlohmann::json &) { return !(nivel == 1 && e == Evento::object_start); }, false);
  }
  // Only the members that are no objects are read as values.
  auto valor = nlohmann::json::object();
  for (const auto &[chave, texto] : membrosBrutos(bruto))
    valor[chave] = texto.front() == '{' ? nlohmann::json::object() : nlohmann::json::parse(texto);
  return valor;
}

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
      valor = lerEntrada(p, bruto);
      if (valor.is_discarded())
        return erro(CodigoErro::PARSE_ERROR, "A entrada não é um JSON válido.", caminho);
    }
    // The whole call reads on one reader connection.
    Banco::Emprestimo emprestimo(s.banco);
    // A commit of another process not yet accounted for: nothing is reused.
    bool fresco = s.banco.semEscritasDeFora();
    ChamadorGuardado guardado;
    std::optional<Chamador> chamador;
    if (!pedido.authorization.empty()) {
      guardado = autenticarReaproveitando(s, pedido.authorization, fresco);
      if (vigente(guardado))
        chamador = **guardado;
    }
    exigirAcesso(p, chamador);
    // A member's writes touch only their organisation's rows.
    std::optional<std::string> org = chamador ? orgDaResposta(p, *chamador) : std::nullopt;
    Banco::Escopo escopo(org);
    auto executar = [&] {
      Entrada entrada(std::move(valor), std::move(bruto));
      Chamada chamada{s, entrada, std::move(chamador), pedido.cliente};
      return p.executar(chamada).envelope();
    };
    if (query && p.reaproveitar == Reaproveitar::SIM && chamador && fresco) {
      bool mesmaChave = !pedido.chave.empty() && guardado == pedido.chamadorDaChave;
      auto corpo = caches(s).respostas.obter(
          mesmaChave ? pedido.chave : chaveDaResposta(caminho, *chamador, bruto), org,
          [&] {
            s.banco.lerDoZero();
            auto texto = reserva::partilhar(executar());
            return std::pair{std::move(texto), std::optional<Tabelas>(s.banco.lidas())};
          },
          tamanhoTexto);
      RespostaHttp r{200, "", {}, {}, {}};
      r.partilhado = std::move(corpo);
      return r;
    }
    return {200, executar(), {}, {}, {}};
  } catch (const ErroRpc &e) {
    auto r = erro(e.codigo(), e.what(), caminho);
    r.atraso = e.atraso();
    return r;
  } catch (const std::exception &e) {
    if (faltaEspaco(e)) {
      std::fprintf(stderr, "sem espaço no disco em %s\n", caminho.c_str());
      return erro(CodigoErro::SERVICE_UNAVAILABLE, kMensagemSemEspaco, caminho);
    }
    std::fprintf(stderr, "falha interna em %s\n", caminho.c_str());
    return erro(CodigoErro::INTERNAL_SERVER_ERROR, "Erro interno do serviço. Tente novamente.", caminho);
  }
}

bool hostAceito(const Servico &s, const Pedido &p) {
  std::string nome = nomeDoHost(p.host);
  if (nome.empty())
    return false;
  if (nome == "127.0.0.1" || nome == "localhost" || nome == "::1" || nome == nomeDoHost(s.config.endereco))
    return true;
  for (const auto &publico : s.config.nomesPublicos)
    if (nome == nomeDoHost(publico))
      return true;
  return false;
}

} // namespace

void preparar(Pedido &p) {
  p.destino = decodificarAlvo(p.alvo);
  p.procedimento = nullptr;
  if (!p.destino)
    return;
  auto nome = nomeProcedimento(p.destino->caminho);
  if (nome.empty())
    return;
  auto it = tabelaProcedimentos().find(std::string(nome));
  if (it != tabelaProcedimentos().end())
    p.procedimento = &it->second;
}

std::optional<RespostaHttp> respostaImediata(Servico &s, const Pedido &p) {
  std::optional<RespostaHttp> r;
  const auto &alvo = p.destino;
  if (!hostAceito(s, p)) {
    // A page of another site reaching a loopback service through its own name.
    r = erro(CodigoErro::FORBIDDEN, "Endereço do serviço não reconhecido.");
  } else if (!p.origem.empty() && !origemAceita(s, p.origem)) {
    // Refused before any procedure runs, whatever the content type.
    r = erro(CodigoErro::FORBIDDEN, "Origem não permitida.");
  } else if (p.metodo == "OPTIONS") {
    if (p.origem.empty()) {
      r = erro(CodigoErro::FORBIDDEN, "Origem não permitida.");
    } else {
      r = RespostaHttp{204, "", {}, {}, {}};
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
    r = RespostaHttp{200, R"({"ok":true})", {}, {}, {}};
  } else if (nomeProcedimento(alvo->caminho).empty()) {
    r = erro(CodigoErro::NOT_FOUND, "Endereço não encontrado.");
  } else if (p.metodo != "GET" && p.metodo != "POST") {
    r = erro(CodigoErro::METHOD_NOT_SUPPORTED, "Método não suportado.");
  } else if (!p.codificacao.empty() && p.codificacao != "identity") {
    // A compressed body could expand far past the body limit.
    r = erro(CodigoErro::UNSUPPORTED_MEDIA_TYPE, "Corpos comprimidos não são aceitos.");
  } else if (!p.procedimento) {
    std::string nome(nomeProcedimento(alvo->caminho));
    r = erro(CodigoErro::NOT_FOUND, "Procedimento não encontrado: " + nome + ".", nome);
  } else {
    return std::nullopt;
  }
  cabecalhosComuns(s, p.origem, *r);
  return r;
}

RespostaHttp atenderProcedimento(Servico &s, const Pedido &p) {
  const std::string *entrada = nullptr;
  if (p.metodo == "GET") {
    if (p.destino->entrada)
      entrada = &*p.destino->entrada;
  } else {
    entrada = &p.corpo;
  }
  auto r = chamar(s, *p.procedimento, p.metodo, p.procedimento->nome, entrada, p);
  cabecalhosComuns(s, p.origem, r);
  return r;
}

std::optional<RespostaHttp> respostaGuardada(Servico &s, Pedido &p) {
  if (p.metodo != "GET" || p.authorization.empty())
    return std::nullopt;
  if (!p.procedimento || p.procedimento->reaproveitar != Reaproveitar::SIM)
    return std::nullopt;
  if (!s.banco.semEscritasDeFora())
    return std::nullopt;
  ChamadorGuardado chamador = caches(s).acessos.achar(p.authorization);
  if (!vigente(chamador))
    return std::nullopt;
  try {
    exigirAcesso(*p.procedimento, **chamador);
  } catch (const ErroRpc &) {
    return std::nullopt; // the worker answers the refusal
  }
  const auto &entrada = p.destino->entrada;
  std::string bruto = entrada && !entrada->empty() ? semMarcaDeOrdem(*entrada) : "";
  std::string chave = chaveDaResposta(p.procedimento->nome, **chamador, bruto);
  auto corpo = caches(s).respostas.achar(chave);
  if (!corpo) {
    p.chave = std::move(chave);
    p.chamadorDaChave = std::move(chamador);
    return std::nullopt;
  }
  return respostaPartilhada(s, p.origem, std::move(corpo));
}

bool esperarMontagem(Servico &s, const Pedido &p, std::function<void(std::optional<RespostaHttp>)> pronta) {
  if (p.chave.empty() || !p.chamadorDaChave)
    return false;
  // Checked by `respostaGuardada` just now, like the worker would.
  const Chamador &c = **p.chamadorDaChave;
  return caches(s).respostas.juntar(
      p.chave, orgDaResposta(*p.procedimento, c),
      [&s, origem = p.origem, pronta = std::move(pronta)](std::shared_ptr<const std::string> corpo) {
        if (!corpo)
          return pronta(std::nullopt);
        pronta(respostaPartilhada(s, origem, std::move(corpo)));
      });
}

RespostaHttp recusaPorFilaCheia(Servico &s, const Pedido &p) {
  auto r = erro(CodigoErro::TOO_MANY_REQUESTS,
                "O serviço está ocupado conferindo outras senhas. Tente novamente em alguns segundos.",
                p.procedimento->nome);
  cabecalhosComuns(s, p.origem, r);
  return r;
}

bool chamadaLenta(const Pedido &p) { return p.procedimento && p.procedimento->fila == Fila::SENHA; }

} // namespace lavrinox
