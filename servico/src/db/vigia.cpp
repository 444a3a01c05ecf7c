#include "db/vigia.hpp"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lavrinox {

namespace {

// The lock slot of a WAL-index that writers hold for a write transaction.
constexpr int kTravaDeEscrita = 0;

struct Arquivo {
  sqlite3_file base;
  sqlite3_file *real;
  std::atomic<bool> *vigia;
};

Arquivo *arquivo(sqlite3_file *f) { return reinterpret_cast<Arquivo *>(f); }
sqlite3_file *real(sqlite3_file *f) { return arquivo(f)->real; }
const sqlite3_io_methods &m(sqlite3_file *f) { return *real(f)->pMethods; }

const sqlite3_io_methods kMetodos = {
    3,
    [](sqlite3_file *f) {
      int rc = m(f).xClose(real(f));
      sqlite3_free(real(f));
      return rc;
    },
    [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return m(f).xRead(real(f), b, n, o); },
    [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) { return m(f).xWrite(real(f), b, n, o); },
    [](sqlite3_file *f, sqlite3_int64 n) { return m(f).xTruncate(real(f), n); },
    [](sqlite3_file *f, int flags) { return m(f).xSync(real(f), flags); },
    [](sqlite3_file *f, sqlite3_int64 *n) { return m(f).xFileSize(real(f), n); },
    [](sqlite3_file *f, int n) { return m(f).xLock(real(f), n); },
    [](sqlite3_file *f, int n) { return m(f).xUnlock(real(f), n); },
    [](sqlite3_file *f, int *n) { return m(f).xCheckReservedLock(real(f), n); },
    [](sqlite3_file *f, int op, void *p) { return m(f).xFileControl(real(f), op, p); },
    [](sqlite3_file *f) { return m(f).xSectorSize(real(f)); },
    [](sqlite3_file *f) { return m(f).xDeviceCharacteristics(real(f)); },
    [](sqlite3_file *f, int pg, int tam, int ext, void volatile **p) { return m(f).xShmMap(real(f), pg, tam, ext, p); },
    [](sqlite3_file *f, int ofst, int n, int flags) {
      // Cleared before the release: while a reader sees it set, the lock is held.
      if ((flags & SQLITE_SHM_UNLOCK) && ofst == kTravaDeEscrita && arquivo(f)->vigia) arquivo(f)->vigia->store(false);
      return m(f).xShmLock(real(f), ofst, n, flags);
    },
    [](sqlite3_file *f) { m(f).xShmBarrier(real(f)); },
    [](sqlite3_file *f, int apagar) { return m(f).xShmUnmap(real(f), apagar); },
    [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return m(f).xFetch(real(f), o, n, p); },
    [](sqlite3_file *f, sqlite3_int64 o, void *p) { return m(f).xUnfetch(real(f), o, p); },
};

// The VFS a wrapper stands on.
sqlite3_vfs *sob(sqlite3_vfs *v) { return static_cast<sqlite3_vfs *>(v->pAppData); }

int abrir(sqlite3_vfs *vfs, const char *nome, sqlite3_file *f, int flags, int *saida) {
  sqlite3_vfs *v = sob(vfs);
  auto *a = arquivo(f);
  a->base.pMethods = nullptr;
  a->vigia = nullptr;
  a->real = static_cast<sqlite3_file *>(sqlite3_malloc(v->szOsFile));
  if (!a->real) return SQLITE_NOMEM;
  std::memset(a->real, 0, static_cast<size_t>(v->szOsFile));
  int rc = v->xOpen(v, nome, a->real, flags, saida);
  if (a->real->pMethods)
    a->base.pMethods = &kMetodos;
  else
    sqlite3_free(a->real);
  return rc;
}

// One wrapper per VFS wrapped (tests put shims in as the default), never
// freed: SQLite keeps pointers to registered VFSs.
struct Envolto {
  sqlite3_vfs vfs;
  std::string nome;
};
std::mutex envoltosTrava;
std::vector<std::unique_ptr<Envolto>> envoltos;

Envolto *envolver(sqlite3_vfs *v) {
  auto e = std::make_unique<Envolto>();
  e->nome = std::string("lavrinox-vigia-") + v->zName;
  e->vfs.iVersion = 2;
  e->vfs.szOsFile = sizeof(Arquivo);
  e->vfs.mxPathname = v->mxPathname;
  e->vfs.zName = e->nome.c_str();
  e->vfs.pAppData = v;
  e->vfs.xOpen = abrir;
  e->vfs.xDelete = [](sqlite3_vfs *p, const char *n, int s) { return sob(p)->xDelete(sob(p), n, s); };
  e->vfs.xAccess = [](sqlite3_vfs *p, const char *n, int f, int *r) { return sob(p)->xAccess(sob(p), n, f, r); };
  e->vfs.xFullPathname = [](sqlite3_vfs *p, const char *n, int t, char *s) {
    return sob(p)->xFullPathname(sob(p), n, t, s);
  };
  e->vfs.xDlOpen = [](sqlite3_vfs *p, const char *n) { return sob(p)->xDlOpen(sob(p), n); };
  e->vfs.xDlError = [](sqlite3_vfs *p, int n, char *s) { sob(p)->xDlError(sob(p), n, s); };
  e->vfs.xDlSym = [](sqlite3_vfs *p, void *h, const char *s) { return sob(p)->xDlSym(sob(p), h, s); };
  e->vfs.xDlClose = [](sqlite3_vfs *p, void *h) { sob(p)->xDlClose(sob(p), h); };
  e->vfs.xRandomness = [](sqlite3_vfs *p, int n, char *s) { return sob(p)->xRandomness(sob(p), n, s); };
  e->vfs.xSleep = [](sqlite3_vfs *p, int us) { return sob(p)->xSleep(sob(p), us); };
  e->vfs.xCurrentTime = [](sqlite3_vfs *p, double *t) { return sob(p)->xCurrentTime(sob(p), t); };
  e->vfs.xGetLastError = [](sqlite3_vfs *p, int n, char *s) { return sob(p)->xGetLastError(sob(p), n, s); };
  e->vfs.xCurrentTimeInt64 = [](sqlite3_vfs *p, sqlite3_int64 *t) { return sob(p)->xCurrentTimeInt64(sob(p), t); };
  sqlite3_vfs_register(&e->vfs, 0);
  envoltos.push_back(std::move(e));
  return envoltos.back().get();
}

} // namespace

const char *vfsVigiado() {
  std::lock_guard<std::mutex> l(envoltosTrava);
  sqlite3_vfs *v = sqlite3_vfs_find(nullptr);
  // A wrapper left first in SQLite's list once the default it followed was
  // unregistered: what it wraps is the default.
  for (auto &e : envoltos)
    if (&e->vfs == v) v = sob(v);
  for (auto &e : envoltos)
    if (sob(&e->vfs) == v) return e->nome.c_str();
  return envolver(v)->nome.c_str();
}

bool vigiarTrava(sqlite3 *db, std::atomic<bool> *flag) {
  sqlite3_file *f = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || f->pMethods != &kMetodos)
    return false;
  arquivo(f)->vigia = flag;
  return true;
}

} // namespace lavrinox
