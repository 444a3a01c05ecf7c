#pragma once
// A failure for want of disk space, wherever it comes from: SQLite's
// SQLITE_FULL or an I/O error with errno ENOSPC (or EDQUOT), or a system
// call's ENOSPC (or EDQUOT). It lasts until space is
// freed, so it is answered as the service being unavailable, with a message
// that says so.
#include <exception>

namespace lavrinox {

extern const char *const kMensagemSemEspaco;

bool faltaEspaco(const std::exception &e);

} // namespace lavrinox
