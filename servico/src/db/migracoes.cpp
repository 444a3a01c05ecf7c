#include "db/migracoes.hpp"

#include "imagens/cache.hpp"
#include "relogio.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <stdexcept>

namespace lavrinox {

const std::vector<Migracao> &migracoes() {
  static const std::vector<Migracao> lista = {
      {1, R"SQL(
CREATE TABLE usuarios (
  id TEXT PRIMARY KEY,
  nome TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE,
  senha_hash TEXT NOT NULL,
  ativo INTEGER NOT NULL DEFAULT 1,
  admin_plataforma INTEGER NOT NULL DEFAULT 0,
  criado_em TEXT NOT NULL,
  ultima_atividade INTEGER
);
CREATE TABLE organizacoes (
  id TEXT PRIMARY KEY,
  nome TEXT NOT NULL,
  tipo TEXT NOT NULL,
  config_json TEXT,
  logo TEXT,
  criado_em TEXT NOT NULL
);
CREATE TABLE membros (
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  usuario_id TEXT NOT NULL REFERENCES usuarios(id) ON DELETE CASCADE,
  papel TEXT NOT NULL,
  tecnico_id TEXT REFERENCES usuarios(id) ON DELETE SET NULL,
  criado_em TEXT NOT NULL,
  PRIMARY KEY (org_id, usuario_id)
);
CREATE INDEX membros_usuario ON membros(usuario_id);
CREATE TABLE sessoes (
  id TEXT PRIMARY KEY,
  usuario_id TEXT NOT NULL REFERENCES usuarios(id) ON DELETE CASCADE,
  org_id TEXT REFERENCES organizacoes(id) ON DELETE CASCADE,
  criada_em INTEGER NOT NULL,
  revogada INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sessoes_usuario ON sessoes(usuario_id);
CREATE TABLE tokens_renovacao (
  hash TEXT PRIMARY KEY,
  sessao_id TEXT NOT NULL REFERENCES sessoes(id) ON DELETE CASCADE,
  expira_em INTEGER NOT NULL,
  usado INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX tokens_renovacao_sessao ON tokens_renovacao(sessao_id);
CREATE TABLE redefinicoes_senha (
  hash TEXT PRIMARY KEY,
  usuario_id TEXT NOT NULL REFERENCES usuarios(id) ON DELETE CASCADE,
  expira_em INTEGER NOT NULL,
  usado INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE produtores (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  nome TEXT NOT NULL,
  documento TEXT,
  contato TEXT,
  criado_em TEXT NOT NULL
);
CREATE INDEX produtores_org ON produtores(org_id);
CREATE TABLE carteiras (
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  tecnico_id TEXT NOT NULL REFERENCES usuarios(id) ON DELETE CASCADE,
  producer_id TEXT NOT NULL REFERENCES produtores(id) ON DELETE CASCADE,
  PRIMARY KEY (org_id, tecnico_id, producer_id)
);
CREATE TABLE fazendas (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  producer_id TEXT NOT NULL REFERENCES produtores(id) ON DELETE CASCADE,
  nome TEXT NOT NULL,
  municipio TEXT,
  uf TEXT,
  criado_em TEXT NOT NULL
);
CREATE INDEX fazendas_org ON fazendas(org_id);
CREATE INDEX fazendas_produtor ON fazendas(producer_id);
CREATE TABLE talhoes (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  farm_id TEXT NOT NULL REFERENCES fazendas(id) ON DELETE CASCADE,
  nome TEXT NOT NULL,
  area_ha REAL,
  geojson TEXT,
  plano_amostragem TEXT,
  coletas TEXT,
  criado_em TEXT NOT NULL
);
CREATE INDEX talhoes_org ON talhoes(org_id);
CREATE INDEX talhoes_fazenda ON talhoes(farm_id);
CREATE TABLE zoneamentos (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  field_id TEXT NOT NULL REFERENCES talhoes(id) ON DELETE CASCADE,
  nome TEXT NOT NULL,
  origem TEXT NOT NULL,
  geojson TEXT NOT NULL,
  n_zonas INTEGER NOT NULL,
  area_ha REAL NOT NULL,
  criado_em TEXT NOT NULL,
  atualizado_em TEXT NOT NULL
);
CREATE INDEX zoneamentos_talhao ON zoneamentos(field_id);
CREATE TABLE analises (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  farm_id TEXT NOT NULL REFERENCES fazendas(id) ON DELETE CASCADE,
  field_id TEXT REFERENCES talhoes(id) ON DELETE SET NULL,
  nome TEXT NOT NULL,
  safra TEXT,
  status TEXT NOT NULL,
  assinado_em TEXT,
  laudo TEXT,
  geometria TEXT,
  config TEXT,
  casamento TEXT,
  criado_em TEXT NOT NULL,
  atualizado_em TEXT NOT NULL,
  ordem INTEGER NOT NULL
);
CREATE INDEX analises_org ON analises(org_id, ordem);
CREATE INDEX analises_talhao ON analises(field_id);
CREATE TABLE programacoes (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  field_id TEXT NOT NULL REFERENCES talhoes(id) ON DELETE CASCADE,
  data_prevista TEXT NOT NULL,
  responsavel_id TEXT REFERENCES usuarios(id) ON DELETE SET NULL,
  obs TEXT,
  criado_em TEXT NOT NULL
);
CREATE INDEX programacoes_talhao ON programacoes(field_id);
)SQL"},
      {2, imagens::sqlTabelasImagens()},
  };
  return lista;
}

int versaoAtual(SQLite::Database &db) {
  db.exec("CREATE TABLE IF NOT EXISTS migracoes (versao INTEGER PRIMARY KEY, aplicada_em TEXT NOT NULL)");
  SQLite::Statement q(db, "SELECT COALESCE(MAX(versao), 0) FROM migracoes");
  q.executeStep();
  return q.getColumn(0).getInt();
}

int aplicarMigracoes(SQLite::Database &db) {
  int versao = versaoAtual(db);
  int ultima = migracoes().empty() ? 0 : migracoes().back().versao;
  if (versao > ultima)
    throw std::runtime_error("o banco de dados é de uma versão mais nova do serviço (esquema " +
                             std::to_string(versao) + ")");
  for (const auto &m : migracoes()) {
    if (m.versao <= versao) continue;
    SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
    db.exec(m.sql);
    SQLite::Statement registro(db, "INSERT INTO migracoes (versao, aplicada_em) VALUES (?, ?)");
    registro.bind(1, m.versao);
    registro.bind(2, agoraIso());
    registro.exec();
    t.commit();
    versao = m.versao;
  }
  return versao;
}

} // namespace lavrinox
