#pragma once
// The one routine that creates a user account.
#include "db/banco.hpp"

#include <string>
#include <vector>

namespace lavrinox {

// Refuses an e-mail that another account already uses.
void exigirEmailLivre(Banco &b, const std::string &email);

struct NovoUsuario {
  std::string nome, email, senhaHash;
  bool adminPlataforma = false;
};

// Within the caller's write transaction; refuses an e-mail in use. Answers the new id.
std::string criarUsuario(Banco &b, const NovoUsuario &u);

// The names of the organisations whose one active administrator (ADMIN or
// OWNER) is this user. (Inside an organisation the acting administrator is
// always another one: nobody acts on their own membership.)
std::vector<std::string> orgsComUnicoAdministrador(Banco &b, const std::string &usuarioId);

} // namespace lavrinox
