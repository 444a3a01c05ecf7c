#include "imagens/cache.hpp"

#include <cstring>
#include <nlohmann/json.hpp>

namespace lavrinox::imagens {

const char *sqlTabelasImagens() {
  return R"SQL(
CREATE TABLE imagens_buscas (
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  contorno TEXT NOT NULL,
  meses INTEGER NOT NULL,
  buscado_em INTEGER NOT NULL,
  PRIMARY KEY (org_id, contorno, meses)
);
CREATE TABLE imagens_passagens (
  org_id TEXT NOT NULL REFERENCES organizacoes(id) ON DELETE CASCADE,
  contorno TEXT NOT NULL,
  data TEXT NOT NULL,
  estado TEXT NOT NULL,
  ndvi_medio REAL,
  celulas_limpas INTEGER,
  celulas_total INTEGER,
  tentativas INTEGER NOT NULL DEFAULT 0,
  tentado_em INTEGER,
  cenas TEXT NOT NULL,
  PRIMARY KEY (org_id, contorno, data)
);
CREATE TABLE imagens_grades (
  org_id TEXT NOT NULL,
  contorno TEXT NOT NULL,
  data TEXT NOT NULL,
  largura INTEGER NOT NULL,
  altura INTEGER NOT NULL,
  valores BLOB NOT NULL,
  PRIMARY KEY (org_id, contorno, data),
  FOREIGN KEY (org_id, contorno, data) REFERENCES imagens_passagens(org_id, contorno, data) ON DELETE CASCADE
);
)SQL";
}

namespace {

nlohmann::json bandaJson(const BandaCena &b) {
  return {{"href", b.href},
          {"escala", b.escala.escala},
          {"deslocamento", b.escala.deslocamento},
          {"semDado", b.escala.semDado}};
}

BandaCena bandaDeJson(const nlohmann::json &j) {
  BandaCena b;
  b.href = j.at("href").get<std::string>();
  b.escala.escala = j.at("escala").get<double>();
  b.escala.deslocamento = j.at("deslocamento").get<double>();
  b.escala.semDado = j.at("semDado").get<double>();
  return b;
}

std::string cenasJson(const std::vector<Cena> &cenas) {
  nlohmann::json a = nlohmann::json::array();
  for (const auto &c : cenas)
    a.push_back({{"id", c.id},
                 {"data", c.data},
                 {"nuvens", c.nuvens},
                 {"vermelho", bandaJson(c.vermelho)},
                 {"infravermelho", bandaJson(c.infravermelho)},
                 {"classificacao", bandaJson(c.classificacao)}});
  return a.dump();
}

std::vector<Cena> cenasDeJson(const std::string &texto) {
  std::vector<Cena> cenas;
  for (const auto &j : nlohmann::json::parse(texto)) {
    Cena c;
    c.id = j.at("id").get<std::string>();
    c.data = j.at("data").get<std::string>();
    c.nuvens = j.at("nuvens").get<double>();
    c.vermelho = bandaDeJson(j.at("vermelho"));
    c.infravermelho = bandaDeJson(j.at("infravermelho"));
    c.classificacao = bandaDeJson(j.at("classificacao"));
    cenas.push_back(std::move(c));
  }
  return cenas;
}

void ligarChave(SQLite::Statement &st, const ChaveCache &k) {
  st.bind(1, k.org);
  st.bind(2, k.contorno);
}

std::optional<std::vector<float>> lerGrade(const SQLite::Column &largura, const SQLite::Column &altura,
                                           const SQLite::Column &valores, const Grade &g) {
  if (largura.getInt() != g.largura || altura.getInt() != g.altura ||
      static_cast<size_t>(valores.getBytes()) != g.celulas() * sizeof(float))
    return std::nullopt;
  std::vector<float> v(g.celulas());
  std::memcpy(v.data(), valores.getBlob(), v.size() * sizeof(float));
  return v;
}

} // namespace

bool buscaRecente(Banco &b, const ChaveCache &k, int meses, int64_t desde) {
  Consulta q(
      b, "SELECT 1 FROM imagens_buscas WHERE org_id = ? AND contorno = ? AND meses >= ? AND buscado_em >= ?");
  ligarChave(*q, k);
  q->bind(3, meses);
  q->bind(4, desde);
  return q->executeStep();
}

void registrarBusca(Banco &b, const ChaveCache &k, int meses, int64_t quando) {
  Transacao t(b);
  Consulta q(b, R"(INSERT INTO imagens_buscas (org_id, contorno, meses, buscado_em) VALUES (?, ?, ?, ?)
                   ON CONFLICT (org_id, contorno, meses) DO UPDATE SET buscado_em = excluded.buscado_em)");
  ligarChave(*q, k);
  q->bind(3, meses);
  q->bind(4, quando);
  q->exec();
  t.confirmar();
}

void registrarPassagens(Banco &b, const ChaveCache &k,
                        const std::map<std::string, std::vector<Cena>> &porData) {
  Transacao t(b);
  for (const auto &[data, cenas] : porData) {
    Consulta q(b, R"(INSERT INTO imagens_passagens (org_id, contorno, data, estado, cenas)
                     VALUES (?, ?, ?, 'pendente', ?) ON CONFLICT DO NOTHING)");
    ligarChave(*q, k);
    q->bind(3, data);
    q->bind(4, cenasJson(cenas));
    q->exec();
  }
  t.confirmar();
}

std::vector<PassagemALer> passagensALer(Banco &b, const ChaveCache &k, const std::string &inicio,
                                        int64_t retentarAntes) {
  Consulta q(b, R"(SELECT data, cenas FROM imagens_passagens
                   WHERE org_id = ? AND contorno = ? AND data >= ?
                     AND (estado = 'pendente' OR (estado = 'falhou' AND tentativas < 3 AND tentado_em < ?))
                   ORDER BY data DESC)");
  ligarChave(*q, k);
  q->bind(3, inicio);
  q->bind(4, retentarAntes);
  std::vector<PassagemALer> r;
  while (q->executeStep())
    r.push_back({q->getColumn(0).getString(), cenasDeJson(q->getColumn(1).getString())});
  return r;
}

bool passagemALer(Banco &b, const ChaveCache &k, const std::string &data, int64_t retentarAntes) {
  Consulta q(b, R"(SELECT 1 FROM imagens_passagens
                   WHERE org_id = ? AND contorno = ? AND data = ?
                     AND (estado = 'pendente' OR (estado = 'falhou' AND tentativas < 3 AND tentado_em < ?)))");
  ligarChave(*q, k);
  q->bind(3, data);
  q->bind(4, retentarAntes);
  return q->executeStep();
}

void gravarPassagem(Banco &b, const ChaveCache &k, const std::string &data, const ResumoPassagem &r,
                    const Grade &g, const std::vector<float> &ndvi) {
  Transacao t(b);
  {
    Consulta q(
        b, R"(UPDATE imagens_passagens SET estado = ?, ndvi_medio = ?, celulas_limpas = ?, celulas_total = ?
                     WHERE org_id = ? AND contorno = ? AND data = ?)");
    q->bind(1, r.aceita() ? "limpa" : "descartada");
    if (r.limpas > 0)
      q->bind(2, r.media);
    else
      q->bind(2);
    q->bind(3, r.limpas);
    q->bind(4, r.total);
    q->bind(5, k.org);
    q->bind(6, k.contorno);
    q->bind(7, data);
    q->exec();
  }
  if (r.aceita()) {
    Consulta q(b, R"(INSERT OR REPLACE INTO imagens_grades (org_id, contorno, data, largura, altura, valores)
                     VALUES (?, ?, ?, ?, ?, ?))");
    ligarChave(*q, k);
    q->bind(3, data);
    q->bind(4, g.largura);
    q->bind(5, g.altura);
    q->bind(6, ndvi.data(), static_cast<int>(ndvi.size() * sizeof(float)));
    q->exec();
  }
  t.confirmar();
}

void gravarFalha(Banco &b, const ChaveCache &k, const std::string &data, int64_t quando) {
  Transacao t(b);
  Consulta q(b, R"(UPDATE imagens_passagens SET estado = 'falhou', tentativas = tentativas + 1, tentado_em = ?
                   WHERE org_id = ? AND contorno = ? AND data = ?)");
  q->bind(1, quando);
  q->bind(2, k.org);
  q->bind(3, k.contorno);
  q->bind(4, data);
  q->exec();
  t.confirmar();
}

std::vector<PontoSerie> pontosSerie(Banco &b, const ChaveCache &k, const std::string &inicio,
                                    const std::string &fim) {
  Consulta q(b, R"(SELECT data, ndvi_medio FROM imagens_passagens
                   WHERE org_id = ? AND contorno = ? AND estado = 'limpa' AND data >= ? AND data <= ?
                   ORDER BY data)");
  ligarChave(*q, k);
  q->bind(3, inicio);
  q->bind(4, fim);
  std::vector<PontoSerie> r;
  while (q->executeStep())
    r.push_back({q->getColumn(0).getString(), q->getColumn(1).getDouble()});
  return r;
}

int passagensFalhas(Banco &b, const ChaveCache &k, const std::string &inicio) {
  Consulta q(b, R"(SELECT COUNT(*) FROM imagens_passagens
                   WHERE org_id = ? AND contorno = ? AND estado = 'falhou' AND data >= ?)");
  ligarChave(*q, k);
  q->bind(3, inicio);
  q->executeStep();
  return q->getColumn(0).getInt();
}

std::optional<std::pair<std::string, std::vector<float>>>
gradePassagem(Banco &b, const ChaveCache &k, const std::optional<std::string> &data, const Grade &g) {
  Consulta q(b, data ? "SELECT data, largura, altura, valores FROM imagens_grades "
                       "WHERE org_id = ? AND contorno = ? AND data = ?"
                     : "SELECT data, largura, altura, valores FROM imagens_grades "
                       "WHERE org_id = ? AND contorno = ? ORDER BY data DESC LIMIT 1");
  ligarChave(*q, k);
  if (data)
    q->bind(3, *data);
  if (!q->executeStep())
    return std::nullopt;
  auto v = lerGrade(q->getColumn(1), q->getColumn(2), q->getColumn(3), g);
  if (!v)
    return std::nullopt;
  return std::make_pair(q->getColumn(0).getString(), std::move(*v));
}

std::vector<std::vector<float>> gradesPeriodo(Banco &b, const ChaveCache &k, const std::string &inicio,
                                              const std::string &fim, const Grade &g) {
  Consulta q(b, R"(SELECT largura, altura, valores FROM imagens_grades
                   WHERE org_id = ? AND contorno = ? AND data >= ? AND data <= ? ORDER BY data)");
  ligarChave(*q, k);
  q->bind(3, inicio);
  q->bind(4, fim);
  std::vector<std::vector<float>> r;
  while (q->executeStep())
    if (auto v = lerGrade(q->getColumn(0), q->getColumn(1), q->getColumn(2), g))
      r.push_back(std::move(*v));
  return r;
}

} // namespace lavrinox::imagens
