// Schema migrations: applied once, in order, and refused for a newer database.
#include "db/migracoes.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

using namespace lavrinox;

TEST(Migracoes, AplicaTodasUmaVez) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  int ultima = migracoes().back().versao;
  EXPECT_EQ(aplicarMigracoes(db), ultima);
  EXPECT_EQ(aplicarMigracoes(db), ultima);
  SQLite::Statement q(db, "SELECT COUNT(*) FROM migracoes");
  q.executeStep();
  EXPECT_EQ(q.getColumn(0).getInt(), static_cast<int>(migracoes().size()));
  EXPECT_TRUE(db.tableExists("usuarios"));
  EXPECT_TRUE(db.tableExists("analises"));
}

TEST(Migracoes, VersoesCrescentes) {
  int anterior = 0;
  for (const auto &m : migracoes()) {
    EXPECT_GT(m.versao, anterior);
    anterior = m.versao;
  }
}

TEST(Migracoes, RecusaBancoMaisNovo) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  aplicarMigracoes(db);
  db.exec("INSERT INTO migracoes (versao, aplicada_em) VALUES (9999, 'futuro')");
  EXPECT_THROW(aplicarMigracoes(db), std::runtime_error);
}

TEST(Migracoes, ChavesEstrangeirasApagamEmCascata) {
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("PRAGMA foreign_keys = ON");
  aplicarMigracoes(db);
  db.exec("INSERT INTO organizacoes VALUES ('o', 'Org', 'PRESTADOR', NULL, NULL, 'x')");
  db.exec("INSERT INTO produtores VALUES ('p', 'o', 'P', NULL, NULL, 'x')");
  db.exec("INSERT INTO fazendas VALUES ('f', 'o', 'p', 'F', NULL, NULL, 'x')");
  db.exec("INSERT INTO talhoes VALUES ('t', 'o', 'f', 'T', NULL, NULL, NULL, NULL, 'x')");
  db.exec("DELETE FROM produtores WHERE id = 'p'");
  SQLite::Statement q(db, "SELECT COUNT(*) FROM talhoes");
  q.executeStep();
  EXPECT_EQ(q.getColumn(0).getInt(), 0);
  EXPECT_THROW(db.exec("INSERT INTO fazendas VALUES ('g', 'o', 'nao-existe', 'F', NULL, NULL, 'x')"),
               SQLite::Exception);
}

TEST(Migracoes, DocumentosVaoParaOFimSemPerderLinhas) {
  // A database as the service left it before the list indexes: rows with documents.
  SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("PRAGMA foreign_keys = ON");
  versaoAtual(db);
  for (const auto &m : migracoes()) {
    if (m.versao > 2) break;
    db.exec(m.sql);
    db.exec("INSERT INTO migracoes VALUES (" + std::to_string(m.versao) + ", 'x')");
  }
  db.exec("INSERT INTO organizacoes VALUES ('o', 'Org', 'PRESTADOR', NULL, NULL, 'x')");
  db.exec("INSERT INTO produtores VALUES ('p', 'o', 'P', NULL, NULL, 'x')");
  db.exec("INSERT INTO fazendas VALUES ('f', 'o', 'p', 'F', NULL, NULL, 'x')");
  db.exec("INSERT INTO talhoes VALUES ('t', 'o', 'f', 'T', NULL, NULL, NULL, NULL, 'x')");
  db.exec("INSERT INTO zoneamentos (rowid, id, org_id, field_id, nome, origem, geojson, n_zonas, area_ha, criado_em, "
          "atualizado_em) VALUES (7, 'z', 'o', 't', 'Z', 'UPLOAD', '{\"g\":1}', 3, 2.5, 'c', 'u')");
  db.exec("INSERT INTO analises (rowid, id, org_id, farm_id, field_id, nome, safra, status, assinado_em, laudo, "
          "geometria, config, casamento, criado_em, atualizado_em, ordem) VALUES (9, 'a', 'o', 'f', 't', 'A', "
          "'24/25', 'RASCUNHO', NULL, '{\"l\":1}', NULL, '{\"c\":1}', NULL, 'c', 'u', 4)");
  EXPECT_EQ(aplicarMigracoes(db), migracoes().back().versao);
  SQLite::Statement z(db, "SELECT rowid, id, field_id, nome, origem, n_zonas, area_ha, criado_em, atualizado_em, "
                          "geojson FROM zoneamentos");
  ASSERT_TRUE(z.executeStep());
  EXPECT_EQ(z.getColumn(0).getInt(), 7);
  EXPECT_EQ(z.getColumn(5).getInt(), 3);
  EXPECT_EQ(z.getColumn(9).getString(), "{\"g\":1}");
  SQLite::Statement a(db, "SELECT rowid, ordem, safra, laudo, config, geometria FROM analises");
  ASSERT_TRUE(a.executeStep());
  EXPECT_EQ(a.getColumn(0).getInt(), 9);
  EXPECT_EQ(a.getColumn(1).getInt(), 4);
  EXPECT_EQ(a.getColumn(2).getString(), "24/25");
  EXPECT_EQ(a.getColumn(3).getString(), "{\"l\":1}");
  EXPECT_EQ(a.getColumn(4).getString(), "{\"c\":1}");
  EXPECT_TRUE(a.getColumn(5).isNull());
  // The documents are the last columns, and the cascades still hold.
  SQLite::Statement ultima(db, "SELECT name FROM pragma_table_info('analises') ORDER BY cid DESC LIMIT 1");
  ultima.executeStep();
  EXPECT_EQ(ultima.getColumn(0).getString(), "casamento");
  db.exec("DELETE FROM talhoes WHERE id = 't'");
  SQLite::Statement depois(db, "SELECT (SELECT COUNT(*) FROM zoneamentos), (SELECT field_id IS NULL FROM analises)");
  depois.executeStep();
  EXPECT_EQ(depois.getColumn(0).getInt(), 0);
  EXPECT_EQ(depois.getColumn(1).getInt(), 1);
}
