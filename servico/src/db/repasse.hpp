#pragma once
// The files of a VFS over another one: each method goes on to the file
// opened below, but those a wrapper replaces in its copy of `metodos()`.
#include <sqlite3.h>

namespace lavrinox::repasse {

struct Arquivo {
  sqlite3_file base;
  sqlite3_file *real;
};

inline sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<Arquivo *>(f)->real; }
inline const sqlite3_io_methods &abaixo(sqlite3_file *f) { return *real(f)->pMethods; }

// Methods passing every call to the file below; xClose also frees it.
sqlite3_io_methods metodos();

// Opens `nome` through `sob` as the file below `f`, which gets `metodos` once
// that file is open (on failure nothing is left to close).
int abrir(sqlite3_vfs *sob, const char *nome, sqlite3_file *f, int flags, int *saida,
          const sqlite3_io_methods *metodos);

} // namespace lavrinox::repasse
