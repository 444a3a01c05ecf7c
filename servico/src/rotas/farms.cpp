// Router `farms`: the producers' farms.
#include "relogio.hpp"
#include "rotas/contexto.hpp"
#include "rotas/registro.hpp"

namespace lavrinox {

namespace {

const char *kMsgNome = "Informe o nome da fazenda.";
const char *kMsgUf = "A UF deve ter exatamente 2 letras.";
const char *kMsgProdutor = "Informe o produtor.";

Resultado listar(Chamada &c) {
  auto v = c.visibilidade();
  auto produtor = c.entrada.identificadorOpcional("producerId", kMsgProdutor);
  Consulta q(c.banco(), "SELECT f.id, f.producer_id, f.nome, f.municipio, f.uf, f.criado_em, p.nome "
                        "FROM fazendas f JOIN produtores p ON p.id = f.producer_id "
                        "WHERE f.org_id = :org AND (:produtor IS NULL OR f.producer_id = :produtor) AND " +
                            filtroProdutor("f.producer_id") + " ORDER BY f.nome COLLATE NOCASE, f.rowid");
  ligarVisibilidade(*q, c.org(), v);
  if (produtor) q->bind(":produtor", *produtor);
  else q->bind(":produtor");
  nlohmann::json lista = nlohmann::json::array();
  while (q->executeStep()) {
    nlohmann::json f = {{"id", q->getColumn(0).getString()},
                        {"producerId", q->getColumn(1).getString()},
                        {"nome", q->getColumn(2).getString()}};
    seHouver(f, "municipio", q->getColumn(3));
    seHouver(f, "uf", q->getColumn(4));
    f["createdAt"] = q->getColumn(5).getString();
    f["producer"] = {{"nome", q->getColumn(6).getString()}};
    lista.push_back(std::move(f));
  }
  return lista;
}

Resultado criar(Chamada &c) {
  c.exigirPapel(Papel::AGRONOMO);
  const auto &e = c.entrada;
  std::string produtor = e.identificador("producerId", kMsgProdutor);
  std::string nome = e.nome("nome", kMsgNome);
  auto municipio = e.textoOpcional("municipio", "Município inválido.", 0, 200);
  auto uf = e.textoOpcional("uf", kMsgUf, 2, 2);
  Transacao t(c.banco());
  exigirProdutor(c, produtor);
  Consulta q(c.banco(), "INSERT INTO fazendas (id, org_id, producer_id, nome, municipio, uf, criado_em) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
  q->bind(1, novoId());
  q->bind(2, c.org());
  q->bind(3, produtor);
  q->bind(4, nome);
  ligarOpcional(*q, 5, municipio);
  ligarOpcional(*q, 6, uf);
  q->bind(7, agoraIso());
  q->exec();
  t.confirmar();
  return semDados();
}

Resultado atualizar(Chamada &c) {
  c.exigirPapel(Papel::AGRONOMO);
  const auto &e = c.entrada;
  std::string id = e.identificador("id", "Informe a fazenda.");
  auto produtor = e.identificadorOpcional("producerId", kMsgProdutor);
  auto nome = e.nomeOpcional("nome", kMsgNome);
  auto municipio = e.textoOpcional("municipio", "Município inválido.", 0, 200);
  auto uf = e.textoOpcional("uf", kMsgUf, 2, 2);
  Transacao t(c.banco());
  exigirFazenda(c, id);
  if (produtor) exigirProdutor(c, *produtor);
  Atualizacao a("fazendas", id);
  a.texto("producer_id", produtor);
  a.texto("nome", nome);
  a.texto("municipio", municipio);
  a.texto("uf", uf);
  a.executar(c.banco());
  t.confirmar();
  return semDados();
}

Resultado remover(Chamada &c) {
  return removerRegistro(c, "fazendas", "Informe a fazenda.", exigirFazenda);
}

} // namespace

void registrarFarms(TabelaProcedimentos &t) {
  using T = TipoProcedimento;
  t["farms.list"] = {T::CONSULTA, false, listar};
  t["farms.create"] = {T::ALTERACAO, false, criar};
  t["farms.update"] = {T::ALTERACAO, false, atualizar};
  t["farms.remove"] = {T::ALTERACAO, false, remover};
}

} // namespace lavrinox
