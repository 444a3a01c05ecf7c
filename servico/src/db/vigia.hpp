#pragma once
// A VFS over another one whose main database files tell, through a flag,
// the instant their connection lets the file's WAL write lock go: the flag is
// cleared just before the lock is released, whatever ends the transaction
// (COMMIT, ROLLBACK, or SQLite rolling back by itself).
#include <atomic>

struct sqlite3;

namespace lavrinox {

// The name of such a VFS over the default one, registered on first use
// (never as the default).
const char *vfsVigiado();
// The flag of `db`'s main file, opened through `vfsVigiado()`; false when it
// was opened otherwise.
bool vigiarTrava(sqlite3 *db, std::atomic<bool> *flag);

} // namespace lavrinox
