#pragma once
// The SQLite database: one connection per thread (WAL readers run side by
// side), one writer at a time, prepared statements kept per connection.
#include <SQLiteCpp/SQLiteCpp.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace lavrinox {

class Banco {
public:
  // Opens (creating when needed) the file and applies the migrations.
  explicit Banco(std::string caminho);
  ~Banco();
  Banco(const Banco &) = delete;
  Banco &operator=(const Banco &) = delete;

  SQLite::Database &conexao();
  SQLite::Statement &preparar(const std::string &sql);
  std::mutex &escrita() { return escrita_; }
  // Changes whenever data may have changed: commits of this process, and
  // commits of any other connection as this thread's connection sees them.
  struct Versao {
    uint64_t geracao;
    int64_t dados;
    bool operator==(const Versao &) const = default;
  };
  Versao versao();
  void confirmou() { ++geracao_; }
  const std::string &caminho() const { return caminho_; }

private:
  std::string caminho_;
  uint64_t serie_;
  std::mutex escrita_;
  std::atomic<uint64_t> geracao_{0};
};

// A prepared statement for one use; reset when it goes out of scope so no
// read snapshot outlives the call.
class Consulta {
public:
  Consulta(Banco &banco, const std::string &sql) : st_(banco.preparar(sql)) {}
  ~Consulta() {
    try {
      st_.reset();
      st_.clearBindings();
    } catch (...) {
    }
  }
  Consulta(const Consulta &) = delete;
  Consulta &operator=(const Consulta &) = delete;
  SQLite::Statement *operator->() { return &st_; }
  SQLite::Statement &operator*() { return st_; }

private:
  SQLite::Statement &st_;
};

// The one write transaction of a call: takes the writer's lock and runs
// BEGIN IMMEDIATE; rolled back unless committed. Nested uses join the outer one.
class Transacao {
public:
  explicit Transacao(Banco &banco);
  ~Transacao();
  Transacao(const Transacao &) = delete;
  Transacao &operator=(const Transacao &) = delete;
  void confirmar();

private:
  Banco &banco_;
  std::unique_lock<std::mutex> trava_;
  bool externa_ = false;
  bool confirmada_ = false;
};

} // namespace lavrinox
