#include "db/banco.hpp"

#include "db/migracoes.hpp"
#include "regras/entrada.hpp"

#include <sqlite3.h>

#include <atomic>
#include <unordered_map>

namespace lavrinox {

namespace {

std::atomic<uint64_t> proximaSerie{1};

struct ConexaoLocal {
  explicit ConexaoLocal(const std::string &caminho)
      : db(caminho, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX) {
    db.exec("PRAGMA foreign_keys = ON");
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA busy_timeout = 10000");
    // dobrar(text): lower case without accents, for searches.
    sqlite3_create_function_v2(db.getHandle(), "dobrar", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               [](sqlite3_context *ctx, int, sqlite3_value **args) {
                                 const unsigned char *t = sqlite3_value_text(args[0]);
                                 if (!t) return sqlite3_result_null(ctx);
                                 std::string s = dobrar(reinterpret_cast<const char *>(t));
                                 sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                               },
                               nullptr, nullptr, nullptr);
  }
  SQLite::Database db;
  std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> cache;
};

thread_local std::unordered_map<uint64_t, std::unique_ptr<ConexaoLocal>> conexoes;
thread_local int profundidade = 0;

ConexaoLocal &local(uint64_t serie, const std::string &caminho) {
  auto &c = conexoes[serie];
  if (!c) c = std::make_unique<ConexaoLocal>(caminho);
  return *c;
}

} // namespace

Banco::Banco(std::string caminho) : caminho_(std::move(caminho)), serie_(proximaSerie++) {
  auto &db = conexao();
  db.exec("PRAGMA journal_mode = WAL");
  aplicarMigracoes(db);
}

Banco::~Banco() { conexoes.erase(serie_); }

SQLite::Database &Banco::conexao() { return local(serie_, caminho_).db; }

SQLite::Statement &Banco::preparar(const std::string &sql) {
  auto &c = local(serie_, caminho_);
  auto &st = c.cache[sql];
  if (!st) st = std::make_unique<SQLite::Statement>(c.db, sql);
  return *st;
}

Banco::Versao Banco::versao() {
  // The generation is read first: a commit after this point can only make
  // the version look older than the data, never newer.
  uint64_t geracao = geracao_.load();
  auto &st = preparar("PRAGMA data_version");
  st.executeStep();
  int64_t dados = st.getColumn(0).getInt64();
  st.reset();
  return {geracao, dados};
}

Transacao::Transacao(Banco &banco) : banco_(banco) {
  if (profundidade > 0) {
    externa_ = true;
    ++profundidade;
    return;
  }
  trava_ = std::unique_lock<std::mutex>(banco.escrita());
  banco_.conexao().exec("BEGIN IMMEDIATE");
  ++profundidade;
}

void Transacao::confirmar() {
  if (externa_ || confirmada_) {
    confirmada_ = true;
    return;
  }
  banco_.conexao().exec("COMMIT");
  banco_.confirmou();
  confirmada_ = true;
}

Transacao::~Transacao() {
  --profundidade;
  if (externa_) return;
  if (!confirmada_) {
    try {
      banco_.conexao().exec("ROLLBACK");
    } catch (...) {
    }
  }
}

} // namespace lavrinox
