#include "wire/sem_espaco.hpp"

#include "db/falha.hpp"

#include <SQLiteCpp/Exception.h>
#include <cerrno>
#include <sqlite3.h>
#include <system_error>

namespace lavrinox {

const char *const kMensagemSemEspaco =
    "Não há espaço livre no disco do serviço Lavrinox. Libere espaço no disco e tente novamente.";

namespace {

bool semEspaco(int errnoDoSistema) { return errnoDoSistema == ENOSPC || errnoDoSistema == EDQUOT; }

} // namespace

bool faltaEspaco(const std::exception &e) {
  if (const auto *sqlite = dynamic_cast<const SQLite::Exception *>(&e)) {
    int primario = sqlite->getErrorCode() & 0xff;
    if (primario == SQLITE_FULL)
      return true;
    // SQLite reports some failures for want of space (a WAL write, the
    // shared-memory file's growth, an fsync) as an I/O error.
    const auto *comErrno = dynamic_cast<const FalhaSqlite *>(&e);
    return primario == SQLITE_IOERR && comErrno && semEspaco(comErrno->errnoDoSistema());
  }
  if (const auto *sistema = dynamic_cast<const std::system_error *>(&e)) {
    const auto &c = sistema->code();
    bool doSistema = c.category() == std::generic_category() || c.category() == std::system_category();
    return doSistema && semEspaco(c.value());
  }
  return false;
}

} // namespace lavrinox
