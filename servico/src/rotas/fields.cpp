// Router `fields`: the farms' fields (talhões), with outline and sampling plan.
#include "relogio.hpp"
#include "rotas/linhas.hpp"
#include "rotas/procedimentos.hpp"
#include "rotas/registro.hpp"

namespace lavrinox {

namespace {

const char *kMsgNome = "Informe o nome do talhão.";
const char *kMsgArea = "A área deve ser um número positivo.";
const char *kMsgFazenda = "Informe a fazenda.";

} // namespace

namespace fields {

Resultado list(Chamada &c) {
  auto v = c.visibilidade();
  auto fazenda = c.entrada.identificadorOpcional("farmId", kMsgFazenda);
  Consulta q(c.banco(), std::string("SELECT ") + kColunasTalhao +
                            " FROM talhoes t JOIN fazendas f ON f.id = t.farm_id "
                            "JOIN produtores p ON p.id = f.producer_id "
                            "WHERE t.org_id = :org AND (:fazenda IS NULL OR t.farm_id = :fazenda) AND " +
                            filtroProdutor("f.producer_id") + " ORDER BY t.nome COLLATE NOCASE, t.rowid");
  ligarVisibilidade(*q, c.org(), v);
  if (fazenda) q->bind(":fazenda", *fazenda);
  else q->bind(":fazenda");
  nlohmann::json lista = nlohmann::json::array();
  while (q->executeStep()) lista.push_back(talhaoJson(*q));
  return lista;
}

Resultado get(Chamada &c) {
  std::string id = c.entrada.identificador("id", "Informe o talhão.");
  exigirTalhao(c, id);
  Consulta q(c.banco(), std::string("SELECT ") + kColunasTalhao + ", " + kDocumentosTalhao +
                            " FROM talhoes t JOIN fazendas f ON f.id = t.farm_id "
                            "JOIN produtores p ON p.id = f.producer_id WHERE t.id = ?");
  q->bind(1, id);
  if (!q->executeStep()) naoEncontrado("Talhão não encontrado.");
  Resultado r;
  r.dados = talhaoJson(*q, &r);
  return r;
}

Resultado create(Chamada &c) {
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

Resultado update(Chamada &c) {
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

Resultado remove(Chamada &c) {
  return removerRegistro(c, "talhoes", "Informe o talhão.", exigirTalhao);
}

} // namespace fields

} // namespace lavrinox
