// Group commit: write transactions queued behind one another share one
// COMMIT; a member's failure undoes its own work only; a failed COMMIT fails
// every member and keeps nothing; other connections and the generations see a
// group only once it is durable; a writer alone commits at once; a reader
// whose connection saw a commit while the writer is busy still counts every
// other process's commit before it uses the caches, and waits only in the
// instant between the file's lock going and the check after the commit.
#include "db/banco.hpp"
#include "db/repasse.hpp"
#include "wire/envelope.hpp"
#include "wire/sem_espaco.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

using namespace lavrinox;

namespace {

// The default VFS with an fsync that fails while `falharSync` is set, and
// that waits (`emSync` set) while `segurarSync` is; while `errnoDaEscrita`
// is set, every write fails with SQLITE_IOERR_WRITE and leaves it in errno.
// Once `soltura` is `kArmada`, the first connection to let the WAL write lock
// go waits right after it did (`kSolta`) until told to go on (`kSeguir`).
std::atomic<bool> falharSync{false}, segurarSync{false}, emSync{false};
std::atomic<int> errnoDaEscrita{0};
enum Soltura { kParada, kArmada, kSolta, kSeguir };
std::atomic<int> soltura{kParada};
sqlite3_vfs *vfsReal = nullptr;
sqlite3_vfs vfsFalho;

const sqlite3_io_methods kMetodos = [] {
  sqlite3_io_methods m = repasse::metodos();
  m.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
    if (errnoDaEscrita) {
      errno = errnoDaEscrita;
      return SQLITE_IOERR_WRITE;
    }
    return repasse::abaixo(f).xWrite(repasse::real(f), b, n, o);
  };
  m.xSync = [](sqlite3_file *f, int flags) {
    if (segurarSync) {
      emSync = true;
      while (segurarSync)
        std::this_thread::yield();
    }
    return falharSync ? SQLITE_IOERR_FSYNC : repasse::abaixo(f).xSync(repasse::real(f), flags);
  };
  m.xShmLock = [](sqlite3_file *f, int o, int n, int flags) {
    int rc = repasse::abaixo(f).xShmLock(repasse::real(f), o, n, flags);
    int armada = kArmada;
    // Slot 0 is the WAL write lock.
    if ((flags & SQLITE_SHM_UNLOCK) && o == 0 && soltura.compare_exchange_strong(armada, kSolta))
      while (soltura == kSolta)
        std::this_thread::yield();
    return rc;
  };
  return m;
}();

int abrir(sqlite3_vfs *, const char *nome, sqlite3_file *f, int flags, int *saida) {
  return repasse::abrir(vfsReal, nome, f, flags, saida, &kMetodos);
}

class ConfirmacaoEmGrupo : public ::testing::Test {
protected:
  void SetUp() override {
    vfsReal = sqlite3_vfs_find("unix");
    vfsFalho = *vfsReal;
    vfsFalho.zName = "lavrinox-fsync-falho";
    vfsFalho.szOsFile = sizeof(repasse::Arquivo);
    vfsFalho.xOpen = abrir;
    sqlite3_vfs_register(&vfsFalho, 1);
    pasta = std::filesystem::temp_directory_path() / ("lavrinox-grupo-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    banco = std::make_unique<Banco>((pasta / "db").string());
    // Only the number of members closes a group here, never the clock.
    banco->limitarGrupos(64, std::chrono::hours(1));
    membro([&] {
      Consulta q(*banco, "INSERT INTO organizacoes VALUES ('A', 'Org', "
                         "'PRESTADOR', NULL, NULL, 'x')");
      q->exec();
    });
  }
  void TearDown() override {
    falharSync = false;
    errnoDaEscrita = 0;
    segurarSync = false;
    emSync = false;
    soltura = kParada;
    banco.reset();
    sqlite3_vfs_unregister(&vfsFalho);
    std::filesystem::remove_all(pasta);
  }

  // A write call of organisation A.
  void membro(const std::function<void()> &corpo) {
    Banco::Escopo e(std::string("A"));
    Transacao t(*banco);
    corpo();
    t.confirmar();
  }

  void inserir(const std::string &id) {
    Consulta q(*banco, "INSERT INTO produtores VALUES (?, 'A', 'P', NULL, NULL, 'x')");
    q->bind(1, id);
    q->exec();
  }

  // The producers this thread's current connection sees.
  std::set<std::string> vistos() {
    std::set<std::string> ids;
    Consulta q(*banco, "SELECT id FROM produtores");
    while (q->executeStep())
      ids.insert(q->getColumn(0).getString());
    return ids;
  }

  // The producers a connection of its own sees (committed rows only).
  std::set<std::string> vistosDeFora() {
    std::set<std::string> ids;
    std::thread([&] { ids = vistos(); }).join();
    return ids;
  }

  uint64_t geracaoDeA() { return banco->geracoes().totalAtual(std::string("A")); }

  // Runs `primeiro`, then `outros` queued behind it before it finishes, each
  // as a write call on its own thread; the outcome of each, in that order.
  // `chamada` runs one call around its body (`membro` unless told).
  std::vector<std::string> emFila(const std::function<void()> &primeiro,
                                  const std::vector<std::function<void()>> &outros,
                                  std::function<void(const std::function<void()> &)> chamada = {}) {
    if (!chamada)
      chamada = [&](const std::function<void()> &corpo) { membro(corpo); };
    std::vector<std::string> saidas(1 + outros.size());
    auto rodar = [&](size_t i, const std::function<void()> &corpo) {
      try {
        chamada(corpo);
        saidas[i] = "ok";
      } catch (const ErroRpc &) {
        saidas[i] = "recusa";
      } catch (const SQLite::Exception &e) {
        saidas[i] = "sqlite " + std::to_string(e.getErrorCode());
      }
    };
    std::promise<void> dentro, soltar;
    auto solto = soltar.get_future().share();
    std::thread a(rodar, 0, [&] {
      primeiro();
      dentro.set_value();
      solto.wait();
    });
    dentro.get_future().wait();
    std::vector<std::thread> fila;
    for (size_t i = 0; i < outros.size(); ++i)
      fila.emplace_back(rodar, i + 1, outros[i]);
    while (banco->escritoresEsperando() < outros.size())
      std::this_thread::yield();
    soltar.set_value();
    a.join();
    for (auto &t : fila)
      t.join();
    return saidas;
  }

  std::filesystem::path pasta;
  std::unique_ptr<Banco> banco;
};

TEST_F(ConfirmacaoEmGrupo, QueuedWritersShareOneCommitAndAFailingMemberUndoesOnlyItsOwnWork) {
  uint64_t commits = banco->confirmacoes(), geracao = geracaoDeA();
  std::set<std::string> dentro, deFora;
  uint64_t geracaoDentro = 0;
  auto saidas = emFila([&] { inserir("p1"); }, {
                                                   [&] {
                                                     inserir("p2");
                                                     throw ErroRpc(CodigoErro::BAD_REQUEST, "Produtor recusado.");
                                                   },
                                                   [&] {
                                                     inserir("p3");
                                                     inserir("p1"); // the key is taken
                                                   },
                                                   [&] {
                                                     // The first member's write is released but not committed.
                                                     dentro = vistos();
                                                     deFora = vistosDeFora();
                                                     geracaoDentro = geracaoDeA();
                                                     inserir("p4");
                                                   },
                                               });
  EXPECT_EQ(saidas, (std::vector<std::string>{"ok", "recusa", "sqlite " + std::to_string(SQLITE_CONSTRAINT), "ok"}));
  EXPECT_TRUE(dentro.count("p1"));
  EXPECT_FALSE(dentro.count("p2") || dentro.count("p3") || dentro.count("p4")) << "undone or not yet written";
  EXPECT_EQ(deFora, std::set<std::string>{});
  EXPECT_EQ(geracaoDentro, geracao);
  EXPECT_EQ(banco->confirmacoes(), commits + 1);
  EXPECT_EQ(vistosDeFora(), (std::set<std::string>{"p1", "p4"}));
  EXPECT_GT(geracaoDeA(), geracao);
}

TEST_F(ConfirmacaoEmGrupo, AFailedCommitFailsEveryMemberAndKeepsNothing) {
  uint64_t commits = banco->confirmacoes(), geracao = geracaoDeA();
  auto saidas = emFila([&] { inserir("p1"); }, {[&] {
                         inserir("p2");
                         falharSync = true;
                       }});
  std::string falha = "sqlite " + std::to_string(SQLITE_IOERR);
  EXPECT_EQ(saidas, (std::vector<std::string>{falha, falha}));
  falharSync = false;
  EXPECT_EQ(vistosDeFora(), std::set<std::string>{});
  EXPECT_EQ(banco->confirmacoes(), commits);
  EXPECT_EQ(geracaoDeA(), geracao);

  // The writer is usable again.
  membro([&] { inserir("p3"); });
  EXPECT_EQ(vistosDeFora(), std::set<std::string>{"p3"});
}

TEST_F(ConfirmacaoEmGrupo, ACommitWhoseWriteFailsForWantOfSpaceIsAFullDiskForEveryMember) {
  // The write's errno tells a full disk from any other I/O error, which
  // stays an internal one.
  for (auto [errnoDoSistema, semEspaco] : {std::pair{ENOSPC, true}, {EDQUOT, true}, {EIO, false}}) {
    SCOPED_TRACE(errnoDoSistema);
    std::vector<bool> lidas;
    std::mutex m;
    auto chamada = [&](const std::function<void()> &corpo) {
      try {
        membro(corpo);
      } catch (const std::exception &e) {
        std::lock_guard<std::mutex> l(m);
        lidas.push_back(faltaEspaco(e));
        throw;
      }
    };
    auto saidas = emFila([&] { inserir("p1"); }, {[&, e = errnoDoSistema] {
                           inserir("p2");
                           errnoDaEscrita = e;
                         }},
                         chamada);
    errnoDaEscrita = 0;
    std::string falha = "sqlite " + std::to_string(SQLITE_IOERR);
    EXPECT_EQ(saidas, (std::vector<std::string>{falha, falha}));
    EXPECT_EQ(lidas, std::vector<bool>(2, semEspaco));
    EXPECT_EQ(vistosDeFora(), std::set<std::string>{});
  }
  // Writes resume once space is back.
  membro([&] { inserir("p3"); });
  EXPECT_EQ(vistosDeFora(), std::set<std::string>{"p3"});
}

TEST_F(ConfirmacaoEmGrupo, AGroupTakesNoMoreMembersThanItsBound) {
  banco->limitarGrupos(2, std::chrono::hours(1));
  uint64_t commits = banco->confirmacoes();
  auto saidas =
      emFila([&] { inserir("p1"); }, {[&] { inserir("p2"); }, [&] { inserir("p3"); }, [&] { inserir("p4"); }});
  EXPECT_EQ(saidas, std::vector<std::string>(4, "ok"));
  EXPECT_EQ(banco->confirmacoes(), commits + 2);
  EXPECT_EQ(vistosDeFora(), (std::set<std::string>{"p1", "p2", "p3", "p4"}));
}

TEST_F(ConfirmacaoEmGrupo, AStatementStillInScopeAtConfirmIsNotLeftToTheNextMember) {
  // Each call keeps its last statements (a write, a read mid-result) in scope
  // past confirmar, as a procedure body does; the next member prepares the same.
  int n = 0;
  std::mutex m;
  auto chamada = [&](const std::function<void()> &corpo) {
    Banco::Escopo e(std::string("A"));
    Transacao t(*banco);
    corpo();
    std::string id;
    {
      std::lock_guard<std::mutex> l(m);
      id = "q" + std::to_string(++n);
    }
    Consulta escrita(*banco, "INSERT INTO produtores VALUES (?, 'A', 'P', NULL, NULL, 'x')");
    escrita->bind(1, id);
    escrita->exec();
    Consulta leitura(*banco, "SELECT id FROM produtores ORDER BY id");
    ASSERT_TRUE(leitura->executeStep());
    t.confirmar();
  };
  auto saidas = emFila([] {}, {[] {}, [] {}}, chamada);
  EXPECT_EQ(saidas, std::vector<std::string>(3, "ok"));
  EXPECT_EQ(vistosDeFora(), (std::set<std::string>{"q1", "q2", "q3"}));
}

TEST_F(ConfirmacaoEmGrupo, AWriterAloneIsDurableAndSeenElsewhereWhenConfirmReturns) {
  for (int i = 1; i <= 3; ++i) {
    uint64_t commits = banco->confirmacoes(), geracao = geracaoDeA();
    std::string id = "p" + std::to_string(i);
    membro([&] { inserir(id); });
    EXPECT_EQ(banco->confirmacoes(), commits + 1);
    EXPECT_TRUE(vistosDeFora().count(id));
    EXPECT_GT(geracaoDeA(), geracao);
  }
}

TEST_F(ConfirmacaoEmGrupo, WhileAGroupHoldsTheFileAReaderNeedsNoWaitAndOthersCommitsAreCounted) {
  EXPECT_TRUE(banco->semEscritasDeFora());
  {
    SQLite::Database outro((pasta / "db").string(), SQLite::OPEN_READWRITE);
    outro.exec("INSERT INTO produtores VALUES ('fora', 'A', 'P', NULL, NULL, 'x')");
  }
  uint64_t antes = geracaoDeA();
  std::promise<void> dentro, soltar;
  std::thread escritor([&] {
    membro([&] {
      inserir("g");
      dentro.set_value();
      soltar.get_future().wait();
    });
  });
  dentro.get_future().wait();
  // The group counted the other process's commit when it took the file.
  EXPECT_GT(geracaoDeA(), antes);
  // This connection saw that commit; the writer is busy, but no other
  // process can commit while it holds the file.
  EXPECT_TRUE(banco->semEscritasDeFora());
  soltar.set_value();
  escritor.join();
}

TEST_F(ConfirmacaoEmGrupo, WhileAGroupsCommitWaitsInFsyncAReaderGoesOnAtOnce) {
  segurarSync = true;
  std::thread escritor([&] { membro([&] { inserir("c"); }); });
  while (!emSync)
    std::this_thread::yield();
  bool fresco = false;
  // A thread of its own: a connection that has not looked yet. The group
  // still holds the file, so no other process can have committed.
  std::thread([&] { fresco = banco->semEscritasDeFora(); }).join();
  EXPECT_TRUE(fresco);
  segurarSync = false;
  escritor.join();
}

TEST_F(ConfirmacaoEmGrupo, AReaderAfterTheCommitLetTheFileGoWaitsUntilOthersCommitsThenAreCounted) {
  // Another organisation's total moves only when all data is dropped, as
  // for another process's commit; the group's own write does not move it.
  auto geracaoDeB = [&] { return banco->geracoes().totalAtual(std::string("B")); };
  soltura = kArmada;
  std::thread escritor([&] { membro([&] { inserir("c"); }); });
  while (soltura != kSolta)
    std::this_thread::yield();
  uint64_t antes = geracaoDeB();
  // The file is free while the writer is still inside its COMMIT: another
  // process commits in that instant.
  {
    SQLite::Database outro((pasta / "db").string(), SQLite::OPEN_READWRITE);
    outro.exec("INSERT INTO produtores VALUES ('fora', 'A', 'P', NULL, NULL, 'x')");
  }
  std::atomic<bool> pronto{false};
  bool fresco = false;
  uint64_t visto = 0;
  std::thread leitor([&] {
    fresco = banco->semEscritasDeFora();
    visto = geracaoDeB();
    pronto = true;
  });
  while (banco->leitoresEsperando() == 0 && !pronto)
    std::this_thread::yield();
  EXPECT_FALSE(pronto);
  soltura = kSeguir;
  escritor.join();
  leitor.join();
  EXPECT_TRUE(fresco);
  // It went on only once the other process's commit was counted.
  EXPECT_GT(visto, antes);
}

} // namespace
