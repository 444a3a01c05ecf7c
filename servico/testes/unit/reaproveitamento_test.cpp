// Shared answers and the writes that drop them: an organisation's write drops
// its own answers that read what it wrote and nothing else; shared tables and
// writes of no organisation reach everyone; cascades count; an answer built
// across a write is never kept; another process's commit drops everything.
#include "db/banco.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace lavrinox;

namespace {

class Reaproveitar : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = std::filesystem::temp_directory_path() / ("lavrinox-reap-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    banco = std::make_unique<Banco>((pasta / "db").string());
    cache = std::make_unique<Reaproveitamento<std::string>>(banco->geracoes(), 1 << 20, 1 << 20);
    for (const char *o : {"A", "B"}) {
      std::string s(o);
      escrever(std::nullopt, "INSERT INTO organizacoes VALUES ('" + s + "', 'Org', 'PRESTADOR', NULL, NULL, 'x')");
      escrever(std::nullopt, "INSERT INTO produtores VALUES ('p" + s + "', '" + s + "', 'P', NULL, NULL, 'x')");
      escrever(std::nullopt,
               "INSERT INTO fazendas VALUES ('f" + s + "', '" + s + "', 'p" + s + "', 'F', NULL, NULL, 'x')");
      escrever(std::nullopt, "INSERT INTO talhoes (id, org_id, farm_id, nome, criado_em) VALUES ('t" + s + "', '" + s +
                                 "', 'f" + s + "', 'T', 'x')");
      escrever(std::nullopt, "INSERT INTO analises (id, org_id, farm_id, field_id, nome, status, criado_em, "
                             "atualizado_em, ordem) VALUES ('a" +
                                 s + "', '" + s + "', 'f" + s + "', 't" + s + "', 'A', 'RASCUNHO', 'x', 'x', 1)");
    }
    escrever(std::nullopt,
             "INSERT INTO usuarios (id, nome, email, senha_hash, criado_em) VALUES ('u', 'U', 'u@x', 'h', 'x')");
  }
  void TearDown() override {
    cache.reset();
    banco.reset();
    std::filesystem::remove_all(pasta);
  }

  void escrever(const std::optional<std::string> &org, const std::string &sql) {
    Banco::Escopo e(org);
    Transacao t(*banco);
    Consulta q(*banco, sql);
    q->exec();
    t.confirmar();
  }

  // Keeps `chave` as an answer of `org` that read what `sql` reads.
  void guardar(const std::string &chave, const std::optional<std::string> &org, const std::string &sql) {
    auto antes = banco->geracoes().retrato(org);
    banco->lerDoZero();
    Consulta q(*banco, sql);
    while (q->executeStep()) {
    }
    cache->guardar(chave, org, banco->lidas(), antes, std::make_shared<const std::string>(chave), 1);
  }
  bool tem(const std::string &chave) { return cache->achar(chave) != nullptr; }

  std::filesystem::path pasta;
  std::unique_ptr<Banco> banco;
  std::unique_ptr<Reaproveitamento<std::string>> cache;
};

const char *kTalhoes = "SELECT t.nome, f.nome FROM talhoes t JOIN fazendas f ON f.id = t.farm_id";
const char *kAnalises = "SELECT id FROM analises";
const char *kUsuarios = "SELECT nome FROM usuarios";

struct Caso {
  const char *nome;
  std::optional<std::string> org; // of the write
  const char *sql;
  bool somemA, somemB, somemAnalisesA, somemPlataforma;
};

TEST_F(Reaproveitar, EscritasDerrubamSoOQueMudam) {
  const Caso casos[] = {
      {"talhão de A", "A", "UPDATE talhoes SET nome = 'N' WHERE id = 'tA'", true, false, false, true},
      {"tabela que a lista não lê", "A",
       "INSERT INTO programacoes VALUES ('g', 'A', 'tA', '2026-01-01', NULL, NULL, 'x')", false, false, false, false},
      {"fazenda de A apagada (cascata)", "A", "DELETE FROM fazendas WHERE id = 'fA'", true, false, true, true},
      {"talhão de B", "B", "UPDATE talhoes SET nome = 'N' WHERE id = 'tB'", false, true, false, true},
      {"sem organização", std::nullopt, "UPDATE talhoes SET nome = 'N' WHERE id = 'tB'", true, true, false, true},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    guardar("A", "A", kTalhoes);
    guardar("B", "B", kTalhoes);
    guardar("analisesA", "A", kAnalises);
    guardar("plataforma", std::nullopt, kTalhoes);
    escrever(c.org, c.sql);
    EXPECT_EQ(!tem("A"), c.somemA);
    EXPECT_EQ(!tem("B"), c.somemB);
    EXPECT_EQ(!tem("analisesA"), c.somemAnalisesA);
    EXPECT_EQ(!tem("plataforma"), c.somemPlataforma);
  }
}

TEST_F(Reaproveitar, TabelasPartilhadasValemParaTodos) {
  // A member of A writing a user row (a name every organisation shows).
  guardar("usuariosB", "B", kUsuarios);
  guardar("talhoesB", "B", kTalhoes);
  escrever("A", "UPDATE usuarios SET nome = 'V' WHERE id = 'u'");
  EXPECT_FALSE(tem("usuariosB"));
  EXPECT_TRUE(tem("talhoesB"));
}

TEST_F(Reaproveitar, RespostaMontadaDuranteUmaEscritaNaoFica) {
  auto antes = banco->geracoes().retrato(std::string("A"));
  banco->lerDoZero();
  {
    Consulta q(*banco, kTalhoes);
    while (q->executeStep()) {
    }
  }
  Tabelas lidas = banco->lidas();
  escrever("A", "UPDATE talhoes SET nome = 'N' WHERE id = 'tA'");
  cache->guardar("velha", std::string("A"), lidas, antes, std::make_shared<const std::string>("x"), 1);
  EXPECT_FALSE(tem("velha"));
}

TEST_F(Reaproveitar, EscritaDeOutroProcessoDerrubaTudo) {
  guardar("A", "A", kTalhoes);
  EXPECT_TRUE(banco->semEscritasDeFora());
  EXPECT_TRUE(tem("A"));
  {
    SQLite::Database outro((pasta / "db").string(), SQLite::OPEN_READWRITE);
    outro.exec("UPDATE programacoes SET obs = 'x'");
    outro.exec("UPDATE usuarios SET nome = 'Fora' WHERE id = 'u'");
  }
  EXPECT_TRUE(banco->semEscritasDeFora());
  EXPECT_FALSE(tem("A"));
}

} // namespace
