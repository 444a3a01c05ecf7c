// Router `fields`: the farms' fields (talhões), with outline and sampling plan.
#include "relogio.hpp"
#include "rotas/contexto.hpp"
#include "rotas/registro.hpp"

namespace lavrinox {

namespace {

const char *kMsgNome = "Informe o nome do talhão.";
const char *kMsgArea = "A área deve ser um número positivo.";
const char *kMsgFazenda = "Informe a fazenda.";

// Zones of the field's current (newest) zone set.
const char *kNZonas =
    "COALESCE((SELECT z.n_zonas FROM zoneamentos z WHERE z.field_id = t.id ORDER BY z.rowid DESC LIMIT 1), 0)";

Resultado listar(Chamada &c) {
  auto v = c.visibilidade();
  auto fazenda = c.entrada.identificadorOpcional("farmId", kMsgFazenda);
  Consulta q(c.banco(), std::string("SELECT t.id, t.farm_id, t.nome, t.area_ha, t.criado_em, f.nome, p.nome, ") +
                            kNZonas +
                            " FROM talhoes t JOIN fazendas f ON f.id = t.farm_id "
                            "JOIN produtores p ON p.id = f.producer_id "
                            "WHERE t.org_id = :org AND (:fazenda IS NULL OR t.farm_id = :fazenda) AND " +
                            filtroProdutor("f.producer_id") + " ORDER BY t.nome COLLATE NOCASE, t.rowid");
  ligarVisibilidade(*q, c.org(), v);
  if (fazenda) q->bind(":fazenda", *fazenda);
  else q->bind(":fazenda");
  nlohmann::json lista = nlohmann::json::array();
  while (q->executeStep()) {
    nlohmann::json t = {{"id", q->getColumn(0).getString()},
                        {"farmId", q->getColumn(1).getString()},
                        {"nome", q->getColumn(2).getString()}};
    seHouver(t, "areaHa", q->getColumn(3));
    t["createdAt"] = q->getColumn(4).getString();
    t["nZonas"] = q->getColumn(7).getInt64();
    t["farm"] = {{"nome", q->getColumn(5).getString()}, {"producer", {{"nome", q->getColumn(6).getString()}}}};
    lista.push_back(std::move(t));
  }
  return lista;
}

Resultado obter(Chamada &c) {
  std::string id = c.entrada.identificador("id", "Informe o talhão.");
  exigirTalhao(c, id);
  Consulta q(c.banco(), std::string("SELECT t.id, t.farm_id, t.nome, t.area_ha, t.geojson, t.plano_amostragem, "
                                    "t.coletas, t.criado_em, f.nome, p.nome, ") +
                            kNZonas +
                            " FROM talhoes t JOIN fazendas f ON f.id = t.farm_id "
                            "JOIN produtores p ON p.id = f.producer_id WHERE t.id = ?");
  q->bind(1, id);
  if (!q->executeStep()) naoEncontrado("Talhão não encontrado.");
  Resultado r;
  nlohmann::json t = {{"id", q->getColumn(0).getString()},
                      {"farmId", q->getColumn(1).getString()},
                      {"nome", q->getColumn(2).getString()}};
  seHouver(t, "areaHa", q->getColumn(3));
  // Outline and plan are absent until written.
  if (!q->getColumn(4).isNull()) t["geojson"] = r.documento(q->getColumn(4).getString());
  if (!q->getColumn(5).isNull()) t["planoAmostragem"] = r.documento(q->getColumn(5).getString());
  t["coletas"] = q->getColumn(6).isNull() ? nlohmann::json::array() : r.documento(q->getColumn(6).getString());
  t["createdAt"] = q->getColumn(7).getString();
  t["nZonas"] = q->getColumn(10).getInt64();
  t["farm"] = {{"nome", q->getColumn(8).getString()}, {"producer", {{"nome", q->getColumn(9).getString()}}}};
  r.dados = std::move(t);
  return r;
}

Resultado criar(Chamada &c) {
  c.exigirPapel(Papel::AGRONOMO);
  const auto &e = c.entrada;
  std::string fazenda = e.identificador("farmId", kMsgFazenda);
  std::string nome = e.nome("nome", kMsgNome);
  auto area = e.numeroOpcional("areaHa", kMsgArea, true, false);
  auto geojson = e.documento("geojson");
  Transacao t(c.banco());
  exigirFazenda(c, fazenda);
  Consulta q(c.banco(), "INSERT INTO talhoes (id, org_id, farm_id, nome, area_ha, geojson, criado_em) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
  q->bind(1, novoId());
  q->bind(2, c.org());
  q->bind(3, fazenda);
  q->bind(4, nome);
  if (area) q->bind(5, *area);
  else q->bind(5);
  ligarOpcional(*q, 6, geojson);
  q->bind(7, agoraIso());
  q->exec();
  t.confirmar();
  return semDados();
}

Resultado atualizar(Chamada &c) {
  c.exigirPapel(Papel::AGRONOMO);
  const auto &e = c.entrada;
  std::string id = e.identificador("id", "Informe o talhão.");
  auto fazenda = e.identificadorOpcional("farmId", kMsgFazenda);
  auto nome = e.nomeOpcional("nome", kMsgNome);
  auto area = e.numeroOpcional("areaHa", kMsgArea, true, false);
  auto geojson = e.documento("geojson");
  auto plano = e.documento("planoAmostragem");
  Transacao t(c.banco());
  exigirTalhao(c, id);
  if (fazenda) exigirFazenda(c, *fazenda);
  Atualizacao a("talhoes", id);
  a.texto("farm_id", fazenda);
  a.texto("nome", nome);
  a.numero("area_ha", area);
  a.texto("geojson", geojson);
  a.texto("plano_amostragem", plano);
  a.executar(c.banco());
  if (fazenda) {
    // The field's analyses follow it to its new farm.
    Consulta q(c.banco(), "UPDATE analises SET farm_id = ? WHERE field_id = ?");
    q->bind(1, *fazenda);
    q->bind(2, id);
    q->exec();
  }
  t.confirmar();
  return semDados();
}

Resultado remover(Chamada &c) {
  return removerRegistro(c, "talhoes", "Informe o talhão.", exigirTalhao);
}

} // namespace

void registrarFields(TabelaProcedimentos &t) {
  using T = TipoProcedimento;
  t["fields.list"] = {T::CONSULTA, false, listar};
  t["fields.get"] = {T::CONSULTA, false, obter};
  t["fields.create"] = {T::ALTERACAO, false, criar};
  t["fields.update"] = {T::ALTERACAO, false, atualizar};
  t["fields.remove"] = {T::ALTERACAO, false, remover};
}

} // namespace lavrinox
