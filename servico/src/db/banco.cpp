#include "db/banco.hpp"

#include "db/falha.hpp"
#include "db/migracoes.hpp"
#include "db/vigia.hpp"
#include "regras/entrada.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace lavrinox {

namespace {

std::atomic<uint64_t> proximaSerie{1};

// Tables read by this thread's statements (see `Banco::lerDoZero`).
thread_local Tabelas tabelasLidas = 0;

Tabelas bitOuTodas(const Banco &b, const char *tabela) {
  int bit = tabela ? b.bitDe(tabela) : -1;
  return bit < 0 ? ~Tabelas(0) : Tabelas(1) << bit;
}

} // namespace

// Page cache of a reader connection, in KB: room for the list indexes of a
// large organisation, so a warm connection reads them from memory.
constexpr int kCacheDaLeitoraKb = 32 * 1024;
// Reader connections kept idle: as many as the default workers, so a load
// that keeps every worker in a call (writers waiting for their group) does not
// open and close a connection per call; the most recently used are lent first,
// so the others stay idle and cost little.
constexpr size_t kOciosasMax = 64;
// SQLite's whole heap (all page caches): past it, caches reuse their own
// least recently used pages instead of growing. As much as 64 connections
// with SQLite's default page cache could hold.
constexpr int64_t kLimiteDoHeap = 128ll * 1024 * 1024;
// SQLite's own threshold for its automatic checkpoints.
constexpr int kPaginasAteCheckpoint = 1000;

struct ConexaoLocal {
  ConexaoLocal(const std::string &caminho, Banco *banco, int cacheKb = 0, const std::string &vfs = "")
      : db(caminho, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX, 0, vfs) {
    // No mutex of SQLite's own: a reader connection is lent to one thread at
    // a time (see `Banco::Emprestimo`), and the writer is used only under the
    // writer's lock.
    // First, so the pragmas below that read the schema wait for a busy file too.
    db.exec("PRAGMA busy_timeout = 10000");
    db.exec("PRAGMA foreign_keys = ON");
    db.exec("PRAGMA synchronous = FULL");
    // No memory mapping: after any commit by another connection a mapped
    // reader unmaps the whole file on its next read, and each munmap stops
    // every core that runs one of our threads.
    db.exec("PRAGMA mmap_size = 0");
    if (cacheKb > 0)
      db.exec("PRAGMA cache_size = -" + std::to_string(cacheKb));
    // dobrar(text): lower case without accents, for searches.
    sqlite3_create_function_v2(
        db.getHandle(), "dobrar", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **args) {
          const unsigned char *t = sqlite3_value_text(args[0]);
          if (!t)
            return sqlite3_result_null(ctx);
          std::string s = dobrar(reinterpret_cast<const char *>(t));
          sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        },
        nullptr, nullptr, nullptr);
    // Every table a statement reads, as it is prepared.
    sqlite3_set_authorizer(
        db.getHandle(),
        [](void *b, int acao, const char *tabela, const char *, const char *, const char *) {
          if (acao == SQLITE_READ)
            tabelasLidas |= bitOuTodas(*static_cast<Banco *>(b), tabela);
          return SQLITE_OK;
        },
        banco);
  }

  // Writer only: the tables the open transaction changed.
  void escutarEscritas(Banco *banco) {
    sqlite3_update_hook(
        db.getHandle(),
        [](void *c, int op, const char *, const char *tabela, sqlite3_int64) {
          auto *self = static_cast<ConexaoLocal *>(c);
          Tabelas t = bitOuTodas(*self->banco, tabela);
          self->escritas |= t;
          if (op == SQLITE_DELETE)
            self->apagadas |= t;
        },
        this);
    sqlite3_rollback_hook(
        db.getHandle(), [](void *c) { static_cast<ConexaoLocal *>(c)->desfeita(); }, this);
    this->banco = banco;
  }

  int64_t versaoDosDados() {
    auto &st = preparar("PRAGMA data_version");
    st.executeStep();
    int64_t v = st.getColumn(0).getInt64();
    st.reset();
    return v;
  }

  SQLite::Statement &preparar(const std::string &sql) {
    auto &item = cache[sql];
    if (!item.st) {
      Tabelas antes = tabelasLidas;
      tabelasLidas = 0;
      item.st = std::make_unique<SQLite::Statement>(db, sql);
      item.lidas = tabelasLidas;
      tabelasLidas |= antes;
    } else {
      tabelasLidas |= item.lidas;
    }
    if (banco && !item.usada) {
      item.usada = true;
      usadas.push_back(&item);
    }
    return *item.st;
  }

  // Writer only: a member's savepoint statements, prepared once (each is
  // run for every member of every group).
  void controlar(const char *sql) {
    auto &st = controles[sql];
    if (!st)
      st = std::make_unique<SQLite::Statement>(db, sql);
    st->tryReset(); // a failure of its last run is not this one's
    st->exec();
  }

  // Writer only: resets what the member that is done used, so none of its
  // statements is left running or bound when the next member takes them.
  void soltarConsultas() {
    for (auto *item : usadas) {
      try {
        item->st->reset();
        item->st->clearBindings();
      } catch (...) {
      }
      item->usada = false;
    }
    usadas.clear();
  }

  SQLite::Database db;
  struct Preparada {
    std::unique_ptr<SQLite::Statement> st;
    Tabelas lidas = 0;
    bool usada = false;
  };
  std::unordered_map<std::string, Preparada> cache;
  std::unordered_map<const char *, std::unique_ptr<SQLite::Statement>> controles;
  std::vector<Preparada *> usadas;
  int64_t versaoVista = -1;
  void esquecerEscritas() { escritas = apagadas = 0; }
  // Writer only: the whole transaction was rolled back (by us or by SQLite
  // itself after an I/O error).
  void desfeita() { esquecerEscritas(); }

  Banco *banco = nullptr;
  // Tables changed, and those with deleted rows (their deletes may cascade).
  Tabelas escritas = 0, apagadas = 0;
};

namespace {

thread_local int profundidade = 0;
thread_local ConexaoLocal *emTransacao = nullptr;
thread_local std::optional<std::string> orgDoEscopo;

// This thread's loans, per database: the connection lent (none until the
// first read) and how many loans hold it.
struct Emprestada {
  uint64_t serie;
  std::unique_ptr<ConexaoLocal> conexao;
  int usos;
};
thread_local std::vector<Emprestada> emprestadas;

Emprestada *emprestadaDe(uint64_t serie) {
  for (auto &e : emprestadas)
    if (e.serie == serie)
      return &e;
  return nullptr;
}

// The organisation's own rows: only its members see them.
const char *const kTabelasDaOrganizacao[] = {"produtores",  "carteiras", "fazendas",    "talhoes",
                                             "zoneamentos", "analises",  "programacoes"};

} // namespace

Banco::Banco(std::string caminho) : caminho_(std::move(caminho)), serie_(proximaSerie++), ociosasMax_(kOciosasMax) {
  sqlite3_soft_heap_limit64(kLimiteDoHeap);
  {
    Emprestimo e(*this);
    auto &db = leitora().db;
    db.exec("PRAGMA journal_mode = WAL");
    aplicarMigracoes(db);
    mapearTabelas();
  }
  // A group of large documents stays in the cache until its COMMIT.
  escritora_ = std::make_unique<ConexaoLocal>(caminho_, this, kCacheDaLeitoraKb, vfsVigiado());
  if (!vigiarTrava(escritora_->db.getHandle(), &grupoVigia_))
    throw std::logic_error("a conexão de escrita não avisa quando solta a trava do arquivo");
  escritora_->escutarEscritas(this);
  // Freed pages (a replaced document's) are not overwritten with zeros: only
  // the b-tree pages a write changes anyway are cleared.
  escritora_->db.exec("PRAGMA secure_delete = FAST");
  checkpoints_ = std::make_unique<Checkpoints>(caminho_, escritora_->db.getHandle(), kPaginasAteCheckpoint);
  versaoEscritora_ = escritora_->versaoDosDados();
}

uint64_t Banco::checkpoints() { return checkpoints_->feitos(); }

Banco::~Banco() = default;

Banco::Emprestimo::Emprestimo(Banco &banco) : banco_(banco) {
  if (auto *e = emprestadaDe(banco.serie_))
    ++e->usos;
  else
    emprestadas.push_back({banco.serie_, nullptr, 1});
}

Banco::Emprestimo::~Emprestimo() {
  auto *e = emprestadaDe(banco_.serie_);
  if (--e->usos > 0)
    return;
  // No loan of this thread is left, so no statement of it is in use here.
  auto c = std::move(e->conexao);
  if (e != &emprestadas.back())
    *e = std::move(emprestadas.back());
  emprestadas.pop_back();
  if (c)
    banco_.devolver(std::move(c));
}

std::unique_ptr<ConexaoLocal> Banco::tomar() {
  {
    std::lock_guard<std::mutex> l(leitoras_);
    if (!ociosas_.empty()) {
      auto c = std::move(ociosas_.back());
      ociosas_.pop_back();
      return c;
    }
    ++abertas_;
  }
  // None idle: one more, so a call never waits for another to end.
  try {
    return std::make_unique<ConexaoLocal>(caminho_, this, kCacheDaLeitoraKb);
  } catch (...) {
    std::lock_guard<std::mutex> l(leitoras_);
    --abertas_;
    throw;
  }
}

std::vector<std::unique_ptr<ConexaoLocal>> Banco::aparar() {
  std::vector<std::unique_ptr<ConexaoLocal>> sobras;
  while (ociosas_.size() > ociosasMax_) {
    sobras.push_back(std::move(ociosas_.front()));
    ociosas_.erase(ociosas_.begin());
    --abertas_;
  }
  return sobras;
}

void Banco::devolver(std::unique_ptr<ConexaoLocal> c) {
  std::vector<std::unique_ptr<ConexaoLocal>> sobras;
  std::lock_guard<std::mutex> l(leitoras_);
  ociosas_.push_back(std::move(c));
  sobras = aparar();
  // `sobras` goes after the lock: closed outside it.
}

void Banco::limitarOciosas(size_t n) {
  std::vector<std::unique_ptr<ConexaoLocal>> sobras;
  std::lock_guard<std::mutex> l(leitoras_);
  ociosasMax_ = n;
  sobras = aparar();
}

size_t Banco::leitorasAbertas() {
  std::lock_guard<std::mutex> l(leitoras_);
  return abertas_;
}

ConexaoLocal &Banco::leitora() {
  auto *e = emprestadaDe(serie_);
  if (!e)
    throw std::logic_error("leitura fora de um empréstimo de conexão");
  if (!e->conexao)
    e->conexao = tomar();
  return *e->conexao;
}

ConexaoLocal &Banco::atual() {
  if (naEscritora())
    return *emTransacao;
  return leitora();
}

void Banco::mapearTabelas() {
  auto &db = leitora().db;
  std::vector<std::string> nomes;
  {
    SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                            "ORDER BY name");
    while (q.executeStep())
      nomes.push_back(q.getColumn(0).getString());
  }
  // Past the bits there are, a table counts as all of them.
  for (size_t i = 0; i < nomes.size() && i < kMaxTabelas; ++i)
    bits_[nomes[i]] = static_cast<int>(i);
  for (const char *t : kTabelasDaOrganizacao)
    daOrganizacao_ |= bitOuTodas(*this, t);
  // A delete cascades (or sets null) from a table to those that reference it.
  std::array<Tabelas, kMaxTabelas> filhas{};
  for (const auto &nome : nomes) {
    SQLite::Statement q(db, "SELECT \"table\" FROM pragma_foreign_key_list(?)");
    q.bind(1, nome);
    while (q.executeStep()) {
      int mae = bitDe(q.getColumn(0).getText());
      if (mae >= 0)
        filhas[static_cast<size_t>(mae)] |= bitOuTodas(*this, nome.c_str());
    }
  }
  for (size_t i = 0; i < kMaxTabelas; ++i) {
    Tabelas alcance = Tabelas(1) << i, antes = 0;
    while (alcance != antes) {
      antes = alcance;
      for (size_t k = 0; k < kMaxTabelas; ++k)
        if (alcance & (Tabelas(1) << k))
          alcance |= filhas[k];
    }
    cascata_[i] = alcance;
  }
}

int Banco::bitDe(const char *tabela) const {
  auto it = bits_.find(tabela);
  return it == bits_.end() ? -1 : it->second;
}

SQLite::Statement &Banco::preparar(const std::string &sql) { return atual().preparar(sql); }

bool Banco::naEscritora() const { return emTransacao && emTransacao == escritora_.get(); }

void Banco::lerDoZero() { tabelasLidas = 0; }

Tabelas Banco::lidas() const { return tabelasLidas; }

void Banco::leu(Tabelas tabelas) { tabelasLidas |= tabelas; }

void Banco::conferirEscritora() {
  // The writer commits every write of this process: its data version moves
  // only when another process commits.
  int64_t v = escritora_->versaoDosDados();
  if (v != versaoEscritora_) {
    versaoEscritora_ = v;
    geracoes_.escreveu(std::nullopt, ~Tabelas(0));
  }
}

bool Banco::semEscritasDeFora() {
  try {
    return conferirFrescor();
  } catch (const SQLite::Exception &) {
    // No connection could look (the file busy or unreadable): the caller
    // goes without the caches, and a call that reads reports the failure.
    return false;
  }
}

bool Banco::conferirFrescor() {
  // A group holds the file's write lock and, once it held it, counted every
  // commit other processes had made: none can commit until it lets the lock
  // go, and `grupoVigia_` is cleared just before it does (see vigia.hpp). So
  // every commit of another process before this look is accounted for.
  if (grupoVigia_.load())
    return true;
  Emprestimo emprestimo(*this);
  auto &c = leitora();
  int64_t v = c.versaoDosDados();
  if (v == c.versaoVista)
    return true;
  // Someone committed since this connection last looked: this process's
  // writer or another process. The writer's own version tells which. Each
  // way out below rests on something seen after `v` was read.
  for (int vez = 0;; ++vez) {
    uint64_t passo = passos_.load();
    {
      std::unique_lock<std::mutex> l(escrita_, std::try_to_lock);
      if (l) {
        conferirEscritora();
        l.unlock();
        c.versaoVista = v;
        avancar();
        return true;
      }
    }
    // The writer is busy. If a group holds the file's write lock now, every
    // commit `v` counts is accounted for (as above), and this connection
    // need not look again until its version moves.
    if (grupoVigia_.load()) {
      c.versaoVista = v;
      return true;
    }
    std::unique_lock<std::mutex> e(estado_);
    if (confirmando_) {
      // A group's COMMIT has let the file's lock go (or is about to), and the
      // check of the writer's version right after it begins after this look,
      // so it counts every commit another process made before. Wait for it
      // rather than build uncached.
      uint64_t fim = fins_;
      ++leitoresEsperando_;
      bool terminou = mudou_.wait_for(e, std::chrono::seconds(1), [&] { return fins_ != fim; });
      --leitoresEsperando_;
      if (terminou && fimConferido_) {
        c.versaoVista = v;
        return true;
      }
    }
    if (vez == 3)
      return false;
    // Between groups, or another reader checking: look again once that moves on.
    ++leitoresEsperando_;
    mudou_.wait_for(e, std::chrono::milliseconds(1), [&] { return passos_.load() != passo; });
    --leitoresEsperando_;
  }
}

void Banco::avancar() {
  std::lock_guard<std::mutex> l(estado_);
  ++passos_;
  if (leitoresEsperando_)
    mudou_.notify_all();
}

void Banco::limitarGrupos(size_t membros, std::chrono::milliseconds duracao) {
  std::lock_guard<std::mutex> l(estado_);
  membrosPorGrupo_ = membros;
  duracaoDoGrupo_ = duracao;
}

size_t Banco::escritoresEsperando() {
  std::lock_guard<std::mutex> l(estado_);
  return esperando_;
}

uint64_t Banco::confirmacoes() {
  std::lock_guard<std::mutex> l(estado_);
  return confirmacoes_;
}

size_t Banco::leitoresEsperando() {
  std::lock_guard<std::mutex> l(estado_);
  return leitoresEsperando_;
}

Tabelas Banco::escritasDoMembro() {
  Tabelas escritas = escritora_->escritas;
  for (size_t i = 0; i < kMaxTabelas; ++i)
    if (escritora_->apagadas & (Tabelas(1) << i))
      escritas |= cascata_[i];
  escritora_->esquecerEscritas();
  return escritas;
}

Banco::Escopo::Escopo(std::optional<std::string> org) : anterior_(std::move(orgDoEscopo)) {
  orgDoEscopo = std::move(org);
}

Banco::Escopo::~Escopo() { orgDoEscopo = std::move(anterior_); }

// A member's savepoint: opened, kept, undone.
const char *const kSalvar = "SAVEPOINT membro";
const char *const kLiberar = "RELEASE membro";
const char *const kDesfazer = "ROLLBACK TO membro";

// One outer transaction and the members that ran in it.
struct Grupo {
  std::chrono::steady_clock::time_point inicio = std::chrono::steady_clock::now();
  size_t membros = 0;
  // Per member that kept its work: the generations to bump once durable.
  std::vector<std::pair<std::optional<std::string>, Tabelas>> escritas;
  // Under the database's `estado_`: the outcome, once there is one, told to
  // this group's members alone.
  bool encerrado = false;
  std::condition_variable terminou;
  std::string erro;
  int codigo = SQLITE_OK;
  int errnoDoSistema = 0;
};

Transacao::Transacao(Banco &banco) : banco_(banco) {
  if (profundidade > 0 && emTransacao == banco.escritora_.get()) {
    externa_ = true;
    ++profundidade;
    return;
  }
  {
    std::lock_guard<std::mutex> l(banco.estado_);
    ++banco.esperando_;
  }
  trava_ = std::unique_lock<std::mutex>(banco.escrita_);
  {
    std::lock_guard<std::mutex> l(banco.estado_);
    --banco.esperando_;
  }
  auto &db = banco.escritora_->db;
  bool novo = !banco.grupo_;
  if (novo) {
    db.exec("BEGIN IMMEDIATE");
    banco.grupo_ = std::make_shared<Grupo>();
  }
  grupo_ = banco.grupo_;
  ++grupo_->membros;
  banco.escritora_->esquecerEscritas();
  emTransacao = banco.escritora_.get();
  try {
    if (novo) {
      // The file's write lock is held: count what others committed before.
      banco.conferirEscritora();
      banco.grupoVigia_ = true;
      banco.avancar();
    }
    banco.escritora_->controlar(kSalvar);
  } catch (...) {
    // Nothing of this member ran.
    if (sqlite3_get_autocommit(db.getHandle()))
      perderGrupo("a transação do grupo foi desfeita", SQLITE_ABORT);
    else
      encerrar(false);
    throw;
  }
  ++profundidade;
}

void Transacao::confirmar() {
  if (externa_ || confirmada_) {
    confirmada_ = true;
    return;
  }
  banco_.escritora_->soltarConsultas();
  banco_.escritora_->controlar(kLiberar);
  confirmada_ = true;
  Tabelas escritas = banco_.escritasDoMembro();
  bool daOrg = orgDoEscopo && (escritas & ~banco_.daOrganizacao_) == 0;
  if (escritas)
    grupo_->escritas.emplace_back(daOrg ? orgDoEscopo : std::nullopt, escritas);
  encerrar(true);
}

void Transacao::desfazer() {
  auto &db = banco_.escritora_->db;
  banco_.escritora_->soltarConsultas();
  bool desfeito = false;
  try {
    banco_.escritora_->controlar(kDesfazer);
    banco_.escritora_->controlar(kLiberar);
    desfeito = true;
  } catch (...) {
  }
  banco_.escritora_->esquecerEscritas();
  if (desfeito && !sqlite3_get_autocommit(db.getHandle()))
    return encerrar(false);
  // The outer transaction went with this member's failure, or this
  // member's work cannot be told apart from the others': none of it stays.
  if (!sqlite3_get_autocommit(db.getHandle())) {
    try {
      db.exec("ROLLBACK");
    } catch (...) {
    }
  }
  perderGrupo("a transação do grupo foi desfeita", SQLITE_ABORT);
}

void Transacao::perderGrupo(const std::string &erro, int codigo, int errnoDoSistema) {
  banco_.grupo_.reset();
  banco_.escritora_->esquecerEscritas();
  emTransacao = nullptr;
  {
    std::lock_guard<std::mutex> l(banco_.estado_);
    banco_.confirmando_ = false;
    ++banco_.fins_;
    banco_.fimConferido_ = false;
    grupo_->encerrado = true;
    grupo_->erro = erro;
    grupo_->codigo = codigo;
    grupo_->errnoDoSistema = errnoDoSistema;
  }
  // Its members are woken once the writer is free: waking them takes a
  // system call each, which the next group need not wait for.
  trava_.unlock();
  grupo_->terminou.notify_all();
  banco_.avancar();
}

void Transacao::encerrar(bool aguardar) {
  auto grupo = grupo_;
  bool seguir;
  {
    std::lock_guard<std::mutex> l(banco_.estado_);
    seguir = banco_.esperando_ > 0 && grupo->membros < banco_.membrosPorGrupo_ &&
             std::chrono::steady_clock::now() - grupo->inicio < banco_.duracaoDoGrupo_;
  }
  emTransacao = nullptr;
  if (seguir) {
    // The next waiter runs in the same outer transaction and decides again.
    trava_.unlock();
  } else {
    auto &db = banco_.escritora_->db;
    std::string erro;
    int codigo = SQLITE_OK, errnoDoSistema = 0;
    {
      std::lock_guard<std::mutex> l(banco_.estado_);
      banco_.confirmando_ = true;
    }
    // `grupoVigia_` stays set through the COMMIT's fsync: the file's lock is
    // held until the COMMIT lets it go, and that clears it.
    try {
      db.exec("COMMIT");
    } catch (const SQLite::Exception &e) {
      // SQLite keeps no errno for a failed COMMIT (sqlite3_system_errno is
      // set for a statement's own failures only); the thread's is still that
      // of the write, sync or file growth that failed it, as the way out
      // (the rollback of the WAL's frames, the locks let go) fails no call.
      errnoDoSistema = errno;
      erro = e.what();
      codigo = e.getErrorCode() != SQLITE_OK ? e.getErrorCode() : SQLITE_ERROR;
    }
    if (codigo != SQLITE_OK) {
      if (!sqlite3_get_autocommit(db.getHandle())) {
        try {
          db.exec("ROLLBACK");
        } catch (...) {
        }
      }
      perderGrupo(erro, codigo, errnoDoSistema);
      if (aguardar)
        esperarPor(grupo);
      return;
    }
    banco_.grupo_.reset();
    {
      std::lock_guard<std::mutex> l(banco_.estado_);
      banco_.confirmando_ = false;
    }
    // Durable now: only from here on may readers see the new generations.
    for (const auto &[org, tabelas] : grupo->escritas)
      banco_.geracoes_.escreveu(org, tabelas);
    banco_.conferirEscritora();
    {
      std::lock_guard<std::mutex> l(banco_.estado_);
      grupo->encerrado = true;
      ++banco_.confirmacoes_;
      ++banco_.fins_;
      banco_.fimConferido_ = true;
    }
    trava_.unlock();
    grupo->terminou.notify_all();
    banco_.avancar();
  }
  if (aguardar)
    esperarPor(grupo);
}

void Transacao::esperarPor(const std::shared_ptr<Grupo> &grupo) {
  std::unique_lock<std::mutex> l(banco_.estado_);
  grupo->terminou.wait(l, [&] { return grupo->encerrado; });
  if (grupo->codigo != SQLITE_OK)
    throw FalhaSqlite(grupo->erro, grupo->codigo, grupo->errnoDoSistema);
}

Transacao::~Transacao() {
  --profundidade;
  if (externa_)
    return;
  if (!confirmada_)
    desfazer();
}

} // namespace lavrinox
