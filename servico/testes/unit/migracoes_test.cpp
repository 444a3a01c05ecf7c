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
