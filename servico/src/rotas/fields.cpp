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

// The zone count of a field is that of its newest zone set.
const char *kZonasDoTalhao =
    "COALESCE((SELECT z.n_zonas FROM zoneamentos z WHERE z.field_id = t.id ORDER BY z.rowid DESC LIMIT 1), 0)";

Resultado list(Chamada &c) {
  auto fazenda = c.entrada.identificadorOpcional("farmId", kMsgFazenda);
  auto fazendas = fazendasVisiveis(c);
  // Zone counts of the organisation's (or the farm's) fields: the newest set (highest rowid) counts.
  struct Zonas {
    int64_t rowid, n;
  };
  std::unordered_map<std::string, Zonas> zonas;
  {
    Consulta q(c.banco(), "SELECT z.field_id, z.n_zonas, z.rowid FROM zoneamentos z WHERE z.org_id = :org AND "
                          "(:fazenda IS NULL OR z.field_id IN (SELECT id FROM talhoes WHERE farm_id = :fazenda))");
    q->bind(":org", c.org());
    ligarOpcional(*q, q->getIndex(":fazenda"), fazenda);
    while (q->executeStep()) {
      Zonas z{q->getColumn(2).getInt64(), q->getColumn(1).getInt64()};
      auto [it, novo] = zonas.try_emplace(q->getColumn(0).getString(), z);
      if (!novo && z.rowid > it->second.rowid) it->second = z;
    }
  }
  Consulta q(c.banco(), std::string("SELECT ") + kColunasTalhao +
                            " FROM talhoes t WHERE t.org_id = :org AND (:fazenda IS NULL OR t.farm_id = :fazenda) "
                            "ORDER BY t.nome COLLATE NOCASE, t.rowid");
  q->bind(":org", c.org());
  ligarOpcional(*q, q->getIndex(":fazenda"), fazenda);
  EscritorJson w(true);
  w.lista();
  std::string chave; // one buffer for every row's keys
  while (q->executeStep()) {
    chave = q->getColumn(T_FAZENDA).getText();
    auto f = fazendas.find(chave);
    if (f == fazendas.end()) continue;
    chave = q->getColumn(T_ID).getText();
    auto z = zonas.find(chave);
    escreverTalhao(w, *q, f->second, z == zonas.end() ? 0 : z->second.n, false);
  }
  w.fim();
  return Resultado::escrito(std::move(w));
}

Resultado get(Chamada &c) {
  std::string id = c.entrada.identificador("id", "Informe o talhão.");
  exigirTalhao(c, id);
  Consulta q(c.banco(), std::string("SELECT ") + kColunasTalhao + ", " + kDocumentosTalhao +
                            ", f.nome AS fazenda_nome, p.nome AS produtor_nome, " + kZonasDoTalhao +
                            " FROM talhoes t JOIN fazendas f ON f.id = t.farm_id "
                            "JOIN produtores p ON p.id = f.producer_id WHERE t.id = ?");
  q->bind(1, id);
  if (!q->executeStep()) naoEncontrado("Talhão não encontrado.");
  NomesFazenda nomes{q->getColumn(8).getString(), q->getColumn(9).getString()};
  EscritorJson w(true);
  escreverTalhao(w, *q, nomes, q->getColumn(10).getInt64(), true);
  return Resultado::escrito(std::move(w));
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
