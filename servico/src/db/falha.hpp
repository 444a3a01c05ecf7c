#pragma once
// An SQLite failure with the system's errno its connection kept for it
// (sqlite3_system_errno): only that tells an I/O error for want of disk space
// from any other.
#include <SQLiteCpp/Exception.h>
#include <string>

namespace lavrinox {

class FalhaSqlite : public SQLite::Exception {
public:
  FalhaSqlite(const std::string &erro, int codigo, int errnoDoSistema)
      : SQLite::Exception(erro, codigo), errnoDoSistema_(errnoDoSistema) {}
  int errnoDoSistema() const { return errnoDoSistema_; }

private:
  int errnoDoSistema_;
};

} // namespace lavrinox
