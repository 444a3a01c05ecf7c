#pragma once
// Password storage with Argon2id; the cost is a setting.
#include "configuracao.hpp"

#include <string>

namespace lavrinox {

std::string hashSenha(const std::string &senha, CustoSenha custo);
bool conferirSenha(const std::string &hash, const std::string &senha);
// Spends the time of one check, for unknown e-mails.
void conferirSenhaFicticia(const std::string &senha, CustoSenha custo);

} // namespace lavrinox
