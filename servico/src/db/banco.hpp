#pragma once
// The SQLite database: one connection per thread for reads (WAL readers run
// side by side) and one writer connection, used under the writer's lock, for
// every write transaction; prepared statements kept per connection. It knows
// which tables each thread's statements read and which tables each commit
// wrote, and tells the generations (see reaproveitamento.hpp).
#include "db/reaproveitamento.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace lavrinox {

struct ConexaoLocal;

class Banco {
public:
  // Opens (creating when needed) the file and applies the migrations.
  explicit Banco(std::string caminho);
  ~Banco();
  Banco(const Banco &) = delete;
  Banco &operator=(const Banco &) = delete;

  // This thread's connection, or the writer's inside a write transaction.
  SQLite::Database &conexao();
  SQLite::Statement &preparar(const std::string &sql);
  std::mutex &escrita() { return escrita_; }
  const std::string &caminho() const { return caminho_; }

  Geracoes &geracoes() { return geracoes_; }
  // Tables read by this thread's statements since `lerDoZero`.
  void lerDoZero();
  Tabelas lidas() const;
  // False when a commit by another process may not have been seen yet (the
  // generations are bumped for everything once it is); then nothing may be
  // answered from the caches.
  bool semEscritasDeFora();

  // Writes of the current call touch rows of this organisation only (nothing:
  // of nobody in particular). Set by the dispatcher around a procedure.
  class Escopo {
  public:
    Escopo(std::optional<std::string> org);
    ~Escopo();
    Escopo(const Escopo &) = delete;
    Escopo &operator=(const Escopo &) = delete;

  private:
    std::optional<std::string> anterior_;
  };

  // Used by the write transaction.
  ConexaoLocal &escritora() { return *escritora_; }
  void confirmou();

  int bitDe(const char *tabela) const;

private:
  void mapearTabelas();
  void conferirEscritora();

  std::string caminho_;
  uint64_t serie_;
  std::mutex escrita_;
  std::unique_ptr<ConexaoLocal> escritora_;
  int64_t versaoEscritora_ = 0; // its data_version: changes only by other processes' commits
  Geracoes geracoes_;
  std::unordered_map<std::string, int> bits_;
  // Tables whose rows belong to one organisation and only its members see.
  Tabelas daOrganizacao_ = 0;
  // Per table: it and the tables whose rows its deletes cascade to.
  std::array<Tabelas, kMaxTabelas> cascata_{};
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
// BEGIN IMMEDIATE on the writer connection; rolled back unless committed.
// Nested uses join the outer one.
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
