#include "rotas/linhas.hpp"

namespace lavrinox {

namespace {

std::string texto(SQLite::Statement &q, const char *coluna) { return q.getColumn(coluna).getString(); }

nlohmann::json textoOuNulo(SQLite::Statement &q, const char *coluna) {
  auto c = q.getColumn(coluna);
  if (c.isNull()) return nullptr;
  return c.getString();
}

// Sets `objeto[chave]` only when the column is not NULL.
void seHouver(nlohmann::json &objeto, const char *chave, SQLite::Statement &q, const char *coluna) {
  auto c = q.getColumn(coluna);
  if (c.isNull()) return;
  if (c.isInteger()) objeto[chave] = c.getInt64();
  else if (c.isFloat()) objeto[chave] = c.getDouble();
  else objeto[chave] = c.getString();
}

nlohmann::json documento(SQLite::Statement &q, const char *coluna, Resultado &docs) {
  auto c = q.getColumn(coluna);
  if (c.isNull()) return docs.documento(std::nullopt);
  return docs.documento(c.getString());
}

} // namespace

const char *const kColunasProdutor =
    "p.id AS id, p.nome AS nome, p.documento AS documento, p.contato AS contato, p.criado_em AS criado_em";

nlohmann::json produtorJson(SQLite::Statement &q) {
  nlohmann::json p = {{"id", texto(q, "id")}, {"nome", texto(q, "nome")}};
  seHouver(p, "documento", q, "documento");
  seHouver(p, "contato", q, "contato");
  p["createdAt"] = texto(q, "criado_em");
  return p;
}

const char *const kColunasFazenda =
    "f.id AS id, f.producer_id AS producer_id, f.nome AS nome, f.municipio AS municipio, f.uf AS uf, "
    "f.criado_em AS criado_em, p.nome AS produtor_nome";

nlohmann::json fazendaJson(SQLite::Statement &q) {
  nlohmann::json f = {{"id", texto(q, "id")}, {"producerId", texto(q, "producer_id")}, {"nome", texto(q, "nome")}};
  seHouver(f, "municipio", q, "municipio");
  seHouver(f, "uf", q, "uf");
  f["createdAt"] = texto(q, "criado_em");
  f["producer"] = {{"nome", texto(q, "produtor_nome")}};
  return f;
}

// The zone count is that of the field's current (newest) zone set.
const char *const kColunasTalhao =
    "t.id AS id, t.farm_id AS farm_id, t.nome AS nome, t.area_ha AS area_ha, t.criado_em AS criado_em, "
    "f.nome AS fazenda_nome, p.nome AS produtor_nome, "
    "COALESCE((SELECT z.n_zonas FROM zoneamentos z WHERE z.field_id = t.id ORDER BY z.rowid DESC LIMIT 1), 0) "
    "AS n_zonas";
const char *const kDocumentosTalhao =
    "t.geojson AS geojson, t.plano_amostragem AS plano_amostragem, t.coletas AS coletas";

nlohmann::json talhaoJson(SQLite::Statement &q, Resultado *docs) {
  nlohmann::json t = {{"id", texto(q, "id")}, {"farmId", texto(q, "farm_id")}, {"nome", texto(q, "nome")}};
  seHouver(t, "areaHa", q, "area_ha");
  if (docs) {
    // Outline and plan are absent until written; collections are a list.
    if (!q.getColumn("geojson").isNull()) t["geojson"] = documento(q, "geojson", *docs);
    if (!q.getColumn("plano_amostragem").isNull()) t["planoAmostragem"] = documento(q, "plano_amostragem", *docs);
    t["coletas"] = q.getColumn("coletas").isNull() ? nlohmann::json::array() : documento(q, "coletas", *docs);
  }
  t["createdAt"] = texto(q, "criado_em");
  t["nZonas"] = q.getColumn("n_zonas").getInt64();
  t["farm"] = {{"nome", texto(q, "fazenda_nome")}, {"producer", {{"nome", texto(q, "produtor_nome")}}}};
  return t;
}

const char *const kColunasZoneamento =
    "z.id AS id, z.field_id AS field_id, z.nome AS nome, z.origem AS origem, z.n_zonas AS n_zonas, "
    "z.area_ha AS area_ha, z.criado_em AS criado_em, z.atualizado_em AS atualizado_em";
const char *const kJuncaoZoneamento = "z.geojson AS geojson, t.nome AS talhao_nome, f.nome AS fazenda_nome";

nlohmann::json zoneamentoJson(SQLite::Statement &q, Resultado *docs) {
  nlohmann::json z = {{"id", texto(q, "id")},
                      {"fieldId", texto(q, "field_id")},
                      {"nome", texto(q, "nome")},
                      {"origem", texto(q, "origem")},
                      {"nZonas", q.getColumn("n_zonas").getInt64()},
                      {"areaHa", q.getColumn("area_ha").getDouble()},
                      {"createdAt", texto(q, "criado_em")},
                      {"updatedAt", texto(q, "atualizado_em")}};
  if (docs) {
    z["geojson"] = documento(q, "geojson", *docs);
    z["field"] = {{"nome", texto(q, "talhao_nome")}, {"farm", {{"nome", texto(q, "fazenda_nome")}}}};
  }
  return z;
}

const char *const kColunasAnalise =
    "a.id AS id, a.nome AS nome, a.farm_id AS farm_id, a.field_id AS field_id, a.safra AS safra, "
    "a.status AS status, a.assinado_em AS assinado_em, a.criado_em AS criado_em, a.atualizado_em AS atualizado_em";
const char *const kColunasAnaliseLista = "f.nome AS fazenda_nome, p.nome AS produtor_nome";
const char *const kColunasAnaliseCompleta =
    "a.laudo AS laudo, a.geometria AS geometria, a.config AS config, a.casamento AS casamento, "
    "f.nome AS fazenda_nome, f.municipio AS municipio, f.uf AS uf, p.nome AS produtor_nome, "
    "p.documento AS produtor_documento, t.nome AS talhao_nome, t.area_ha AS talhao_area, "
    "t.id IS NOT NULL AS tem_talhao";

nlohmann::json analiseJson(SQLite::Statement &q, FormaAnalise forma, Resultado *docs) {
  nlohmann::json a = {{"id", texto(q, "id")},
                      {"nome", texto(q, "nome")},
                      {"farmId", texto(q, "farm_id")},
                      {"fieldId", textoOuNulo(q, "field_id")},
                      {"safra", textoOuNulo(q, "safra")},
                      {"status", texto(q, "status")},
                      {"assinadoEm", textoOuNulo(q, "assinado_em")},
                      {"createdAt", texto(q, "criado_em")},
                      {"updatedAt", texto(q, "atualizado_em")}};
  if (forma == FormaAnalise::LISTA)
    a["farm"] = {{"nome", texto(q, "fazenda_nome")}, {"producer", {{"nome", texto(q, "produtor_nome")}}}};
  if (forma == FormaAnalise::COMPLETA && docs) {
    a["laudoJson"] = documento(q, "laudo", *docs);
    a["geometriaJson"] = documento(q, "geometria", *docs);
    a["configJson"] = documento(q, "config", *docs);
    a["casamentoJson"] = documento(q, "casamento", *docs);
    nlohmann::json produtor = {{"nome", texto(q, "produtor_nome")}};
    seHouver(produtor, "documento", q, "produtor_documento");
    nlohmann::json fazenda = {{"nome", texto(q, "fazenda_nome")}};
    seHouver(fazenda, "municipio", q, "municipio");
    seHouver(fazenda, "uf", q, "uf");
    fazenda["producer"] = std::move(produtor);
    a["farm"] = std::move(fazenda);
    // A field that was removed leaves the analysis without `talhao`.
    if (q.getColumn("tem_talhao").getInt() != 0) {
      auto area = q.getColumn("talhao_area");
      a["talhao"] = {{"nome", texto(q, "talhao_nome")},
                     {"areaHa", area.isNull() ? nlohmann::json(nullptr) : nlohmann::json(area.getDouble())}};
    }
  }
  return a;
}

const char *const kColunasProgramacao =
    "g.id AS id, g.field_id AS field_id, g.data_prevista AS data_prevista, g.responsavel_id AS responsavel_id, "
    "u.nome AS responsavel_nome, g.obs AS obs, g.criado_em AS criado_em";

nlohmann::json programacaoJson(SQLite::Statement &q) {
  nlohmann::json p = {{"id", texto(q, "id")},
                      {"fieldId", texto(q, "field_id")},
                      {"dataPrevista", texto(q, "data_prevista")}};
  seHouver(p, "responsavelUserId", q, "responsavel_id");
  seHouver(p, "responsavelNome", q, "responsavel_nome");
  seHouver(p, "obs", q, "obs");
  p["createdAt"] = texto(q, "criado_em");
  return p;
}

const char *const kColunasMembro =
    "u.id AS id, u.nome AS nome, u.email AS email, m.papel AS papel, m.tecnico_id AS tecnico_id, "
    "(SELECT COUNT(*) FROM carteiras k WHERE k.org_id = m.org_id AND k.tecnico_id = u.id) AS carteira";

nlohmann::json membroJson(SQLite::Statement &q) {
  return {{"userId", texto(q, "id")},
          {"nome", texto(q, "nome")},
          {"email", texto(q, "email")},
          {"role", texto(q, "papel")},
          {"tecnicoUserId", textoOuNulo(q, "tecnico_id")},
          {"carteiraProdutores", q.getColumn("carteira").getInt64()}};
}

const char *const kColunasUsuarioPlataforma =
    "u.id AS id, u.nome AS nome, u.email AS email, u.ativo AS ativo, u.admin_plataforma AS admin_plataforma, "
    "u.criado_em AS criado_em";

nlohmann::json usuarioPlataformaJson(SQLite::Statement &q) {
  return {{"id", texto(q, "id")},
          {"nome", texto(q, "nome")},
          {"email", texto(q, "email")},
          {"ativo", q.getColumn("ativo").getInt() != 0},
          {"isPlatformAdmin", q.getColumn("admin_plataforma").getInt() != 0},
          {"criadoEm", texto(q, "criado_em")},
          {"organizacoes", nlohmann::json::array()}};
}

const char *const kColunasOrganizacao =
    "o.id AS id, o.nome AS nome, o.tipo AS tipo, o.criado_em AS criado_em, "
    "(SELECT COUNT(*) FROM membros m WHERE m.org_id = o.id) AS membros, "
    "(SELECT COUNT(*) FROM produtores p WHERE p.org_id = o.id) AS produtores, "
    "(SELECT COUNT(*) FROM fazendas f WHERE f.org_id = o.id) AS fazendas, "
    "(SELECT COUNT(*) FROM analises a WHERE a.org_id = o.id) AS analises";

nlohmann::json organizacaoJson(SQLite::Statement &q) {
  return {{"id", texto(q, "id")},
          {"nome", texto(q, "nome")},
          {"tipo", texto(q, "tipo")},
          {"criadoEm", texto(q, "criado_em")},
          {"membros", q.getColumn("membros").getInt64()},
          {"produtores", q.getColumn("produtores").getInt64()},
          {"fazendas", q.getColumn("fazendas").getInt64()},
          {"analises", q.getColumn("analises").getInt64()}};
}

} // namespace lavrinox
