#include "auth/usuarios.hpp"

#include "auth/tokens.hpp"
#include "relogio.hpp"
#include "wire/envelope.hpp"

namespace lavrinox {

void exigirEmailLivre(Banco &b, const std::string &email) {
  Consulta q(b, "SELECT 1 FROM usuarios WHERE email = ?");
  q->bind(1, email);
  if (q->executeStep()) throw ErroRpc(CodigoErro::CONFLICT, "Este e-mail já está cadastrado.");
}

std::string criarUsuario(Banco &b, const NovoUsuario &u) {
  exigirEmailLivre(b, u.email);
  std::string id = novoId();
  Consulta q(b, "INSERT INTO usuarios (id, nome, email, senha_hash, admin_plataforma, criado_em) "
                "VALUES (?, ?, ?, ?, ?, ?)");
  q->bind(1, id);
  q->bind(2, u.nome);
  q->bind(3, u.email);
  q->bind(4, u.senhaHash);
  q->bind(5, u.adminPlataforma ? 1 : 0);
  q->bind(6, agoraIso());
  q->exec();
  return id;
}

std::vector<std::string> orgsComUnicoAdministrador(Banco &b, const std::string &usuarioId) {
  Consulta q(b, R"(
    SELECT o.nome FROM membros m JOIN organizacoes o ON o.id = m.org_id JOIN usuarios u ON u.id = m.usuario_id
    WHERE m.usuario_id = :usuario AND u.ativo = 1 AND m.papel IN ('ADMIN', 'OWNER')
      AND NOT EXISTS (SELECT 1 FROM membros m2 JOIN usuarios u2 ON u2.id = m2.usuario_id
                      WHERE m2.org_id = m.org_id AND m2.usuario_id <> m.usuario_id AND u2.ativo = 1
                        AND m2.papel IN ('ADMIN', 'OWNER'))
    ORDER BY m.rowid)");
  q->bind(":usuario", usuarioId);
  std::vector<std::string> nomes;
  while (q->executeStep()) nomes.push_back(q->getColumn(0).getString());
  return nomes;
}

} // namespace lavrinox
