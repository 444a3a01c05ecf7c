#pragma once
// The SQLite database: a small pool of reader connections (WAL readers run
// side by side), each lent to one thread at a time, and one writer
// connection, used under the writer's lock, for every write transaction;
// prepared statements kept per connection. Write
// transactions that queue up while one holds the writer join its group: each
// runs in its own savepoint of one outer transaction, and one COMMIT (one
// fsync) makes the whole group durable. It knows which tables each thread's
// statements read and which tables each commit wrote, and tells the
// generations (see reaproveitamento.hpp) once the commit is durable.
#include "db/checkpoint.hpp"
#include "db/reaproveitamento.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lavrinox {

struct ConexaoLocal;
struct Grupo;

class Banco {
public:
  // Opens (creating when needed) the file and applies the migrations.
  explicit Banco(std::string caminho);
  ~Banco();
  Banco(const Banco &) = delete;
  Banco &operator=(const Banco &) = delete;

  // Lends this thread one reader connection from its first read until the
  // last loan of this thread on this database ends (loans nest: inner ones
  // share the outer one's connection). The dispatcher holds one for the
  // length of a call, so the whole call reads on one connection; every
  // `Consulta` holds one too, so outside a call each statement borrows for
  // its own life. Only the thread that holds a connection's loans can reach
  // it, and it goes back to the pool only once none is left.
  class Emprestimo {
  public:
    explicit Emprestimo(Banco &banco);
    ~Emprestimo();
    Emprestimo(const Emprestimo &) = delete;
    Emprestimo &operator=(const Emprestimo &) = delete;

  private:
    Banco &banco_;
  };

  // This thread holds the writer connection (inside a write transaction).
  bool naEscritora() const;
  const std::string &caminho() const { return caminho_; }

  Geracoes &geracoes() { return geracoes_; }
  // Tables read by this thread's statements since `lerDoZero`, and tables
  // counted as read by what the thread took from a cache built on them.
  void lerDoZero();
  Tabelas lidas() const;
  void leu(Tabelas tabelas);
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

  // A group takes no more members than `membros`, nor any once it is
  // `duracao` old.
  void limitarGrupos(size_t membros, std::chrono::milliseconds duracao);
  // Write transactions waiting for the writer connection.
  size_t escritoresEsperando();
  // Commits made durable by this process.
  uint64_t confirmacoes();
  // Readers waiting for the writer's state to move on.
  size_t leitoresEsperando();
  // Reader connections kept idle at most (the least recently used goes),
  // and those open now, lent or idle.
  void limitarOciosas(size_t n);
  size_t leitorasAbertas();
  // Checkpoints run by the thread that copies the WAL back.
  uint64_t checkpoints();

  int bitDe(const char *tabela) const;

private:
  friend class Transacao;
  friend class Consulta;
  friend struct ConexaoLocal;
  // The connection this thread reads on: the writer's inside a write
  // transaction, else the one lent to it (borrowed now if none is yet).
  // Only under an `Emprestimo` of this thread.
  ConexaoLocal &atual();
  ConexaoLocal &leitora();
  SQLite::Statement &preparar(const std::string &sql);
  std::unique_ptr<ConexaoLocal> tomar();
  void devolver(std::unique_ptr<ConexaoLocal> c);
  // Under `leitoras_`: takes out the least recently used idle connections
  // past the limit, to be closed once the lock is let go.
  std::vector<std::unique_ptr<ConexaoLocal>> aparar();
  void mapearTabelas();
  bool conferirFrescor();
  void conferirEscritora();
  // The writer's state moved on: readers waiting for it look again.
  void avancar();
  // The tables the current member of the group wrote, with what its deletes
  // cascade to; counted from zero again.
  Tabelas escritasDoMembro();

  std::string caminho_;
  uint64_t serie_;
  // Idle reader connections, the most recently returned last.
  std::mutex leitoras_;
  std::vector<std::unique_ptr<ConexaoLocal>> ociosas_;
  size_t ociosasMax_;
  size_t abertas_ = 0;
  // Held by whoever uses the writer connection.
  std::mutex escrita_;
  // The open group: touched only under `escrita_`.
  std::shared_ptr<Grupo> grupo_;
  // Guards the waiters' count, the commit count and the groups' outcomes.
  std::mutex estado_;
  size_t esperando_ = 0;
  uint64_t confirmacoes_ = 0;
  // A group's COMMIT is under way and the check after it has not begun.
  bool confirmando_ = false;
  // Groups ended, and whether the last one checked others' commits after it.
  uint64_t fins_ = 0;
  bool fimConferido_ = false;
  // Readers waiting for the writer's state to move on, and its moves: a
  // group took the file's lock, a group ended, a check was made.
  std::condition_variable mudou_;
  size_t leitoresEsperando_ = 0;
  std::atomic<uint64_t> passos_{0};
  size_t membrosPorGrupo_ = 64;
  std::chrono::milliseconds duracaoDoGrupo_{10};
  // A group holds the file's write lock and has accounted for every commit
  // other processes made before it took it: none can commit until it lets
  // the lock go. Set by the group; cleared by the writer's file just before
  // the lock goes (see vigia.hpp), so before the writer closes.
  std::atomic<bool> grupoVigia_{false};
  std::unique_ptr<ConexaoLocal> escritora_;
  // After the writer, so it goes first.
  std::unique_ptr<Checkpoints> checkpoints_;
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
  Consulta(Banco &banco, const std::string &sql)
      : banco_(banco), emprestimo_(banco), st_(banco.preparar(sql)), naEscritora_(banco.naEscritora()) {}
  ~Consulta() {
    // A member that gave the writer up has had its statements reset then;
    // the next member may be using them now.
    if (naEscritora_ && !banco_.naEscritora())
      return;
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
  Banco &banco_;
  // Keeps the statement's connection lent to this thread while it lives.
  Banco::Emprestimo emprestimo_;
  SQLite::Statement &st_;
  bool naEscritora_;
};

// The one write transaction of a call: takes the writer connection and runs
// as a member of its group (a savepoint of the group's outer transaction);
// rolled back unless committed, which undoes this member's work only.
// `confirmar` returns once the group's COMMIT is durable and throws when that
// commit failed. Nested uses join the outer one.
class Transacao {
public:
  explicit Transacao(Banco &banco);
  ~Transacao();
  Transacao(const Transacao &) = delete;
  Transacao &operator=(const Transacao &) = delete;
  void confirmar();

private:
  // This member is done (its savepoint released or rolled back): the group
  // goes on with the next waiter or is committed now. With `aguardar`, waits
  // for the group's outcome and throws when it failed.
  void encerrar(bool aguardar);
  void esperarPor(const std::shared_ptr<Grupo> &grupo);
  // Rolls this member's work back; the others' stays unless it cannot.
  void desfazer();
  // The group's outer transaction is gone: every member fails.
  void perderGrupo(const std::string &erro, int codigo, int errnoDoSistema = 0);

  Banco &banco_;
  std::unique_lock<std::mutex> trava_;
  std::shared_ptr<Grupo> grupo_;
  bool externa_ = false;
  bool confirmada_ = false;
};

} // namespace lavrinox
