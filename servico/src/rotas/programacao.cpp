// Router `programacao`: scheduled sample collections of a field.
#include "relogio.hpp"
#include "rotas/contexto.hpp"
#include "rotas/registro.hpp"

namespace lavrinox {

namespace {

// Who may schedule and remove collections.
const Papel kPapelAgendar = Papel::AGRONOMO;

Resultado listar(Chamada &c) {
  std::string field = c.entrada.identificador("fieldId", "Informe o talhão.");
  exigirTalhao(c, field);
  Consulta q(c.banco(), "SELECT g.id, g.field_id, g.data_prevista, g.responsavel_id, u.nome, g.obs, g.criado_em "
                        "FROM programacoes g LEFT JOIN usuarios u ON u.id = g.responsavel_id "
                        "WHERE g.field_id = ? ORDER BY g.data_prevista, g.rowid");
  q->bind(1, field);
  nlohmann::json lista = nlohmann::json::array();
  while (q->executeStep()) {
    nlohmann::json p = {{"id", q->getColumn(0).getString()},
                        {"fieldId", q->getColumn(1).getString()},
                        {"dataPrevista", q->getColumn(2).getString()}};
    seHouver(p, "responsavelUserId", q->getColumn(3));
    seHouver(p, "responsavelNome", q->getColumn(4));
    seHouver(p, "obs", q->getColumn(5));
    p["createdAt"] = q->getColumn(6).getString();
    lista.push_back(std::move(p));
  }
  return lista;
}

Resultado responsaveis(Chamada &c) {
  c.exigirPapel(kPapelAgendar);
  Consulta q(c.banco(), "SELECT u.id, u.nome FROM membros m JOIN usuarios u ON u.id = m.usuario_id "
                        "WHERE m.org_id = ? AND u.ativo = 1 ORDER BY u.nome COLLATE NOCASE, m.rowid");
  q->bind(1, c.org());
  nlohmann::json lista = nlohmann::json::array();
  while (q->executeStep())
    lista.push_back({{"id", q->getColumn(0).getString()}, {"nome", q->getColumn(1).getString()}});
  return lista;
}

Resultado criar(Chamada &c) {
  c.exigirPapel(kPapelAgendar);
  const auto &e = c.entrada;
  std::string field = e.identificador("fieldId", "Informe o talhão.");
  std::string data = e.data("dataPrevista", "Data prevista inválida (use AAAA-MM-DD).");
  auto responsavel = e.identificadorOpcional("responsavelUserId", "Responsável inválido.");
  auto obs = e.textoOpcional("obs", "A observação deve ter no máximo 200 caracteres.", 0, 200);
  Transacao t(c.banco());
  exigirTalhao(c, field);
  if (responsavel) {
    // The same people `responsaveis` offers.
    Consulta q(c.banco(), "SELECT 1 FROM membros m JOIN usuarios u ON u.id = m.usuario_id "
                          "WHERE m.org_id = ? AND m.usuario_id = ? AND u.ativo = 1");
    q->bind(1, c.org());
    q->bind(2, *responsavel);
    if (!q->executeStep()) recusarEntrada("O responsável precisa ser um membro ativo desta organização.");
  }
  Consulta q(c.banco(), "INSERT INTO programacoes (id, org_id, field_id, data_prevista, responsavel_id, obs, "
                        "criado_em) VALUES (?, ?, ?, ?, ?, ?, ?)");
  q->bind(1, novoId());
  q->bind(2, c.org());
  q->bind(3, field);
  q->bind(4, data);
  ligarOpcional(*q, 5, responsavel);
  ligarOpcional(*q, 6, obs);
  q->bind(7, agoraIso());
  q->exec();
  t.confirmar();
  return semDados();
}

Resultado remover(Chamada &c) {
  c.exigirPapel(kPapelAgendar);
  std::string id = c.entrada.identificador("id", "Informe a coleta programada.");
  Transacao t(c.banco());
  std::string field;
  {
    Consulta q(c.banco(), "SELECT field_id FROM programacoes WHERE id = ? AND org_id = ?");
    q->bind(1, id);
    q->bind(2, c.org());
    if (!q->executeStep()) naoEncontrado("Coleta programada não encontrada.");
    field = q->getColumn(0).getString();
  }
  exigirTalhao(c, field);
  Consulta q(c.banco(), "DELETE FROM programacoes WHERE id = ?");
  q->bind(1, id);
  q->exec();
  t.confirmar();
  return semDados();
}

} // namespace

void registrarProgramacao(TabelaProcedimentos &t) {
  using T = TipoProcedimento;
  t["programacao.list"] = {T::CONSULTA, false, listar};
  t["programacao.responsaveis"] = {T::CONSULTA, false, responsaveis};
  t["programacao.create"] = {T::ALTERACAO, false, criar};
  t["programacao.remove"] = {T::ALTERACAO, false, remover};
}

} // namespace lavrinox
