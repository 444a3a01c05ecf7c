// Router `fields`: the farms' fields (talhões), with outline and sampling plan.
#include "relogio.hpp"
#include "rotas/linhas.hpp"
#include "rotas/procedimentos.hpp"
#include "rotas/registro.hpp"

#include <algorithm>

namespace lavrinox {

namespace {

const char *kMsgNome = "Informe o nome do talhão.";
const char *kMsgArea = "A área deve ser um número positivo.";
const char *kMsgFazenda = "Informe a fazenda.";

} // namespace

namespace fields {

namespace {

// Whether two names are equal under SQLite's NOCASE (ASCII letters folded, the
// comparison stops at a NUL, then the lengths decide).
bool mesmoNome(std::string_view a, std::string_view b) {
  auto dobrar = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (dobrar(x) != dobrar(y)) return false;
    if (x == 0) break;
  }
  return a.size() == b.size();
}

// Fields are listed by name, then in the order they were created (rowid). The
// index gives the name order; fields of equal names, written one after the
// other, are put back in rowid order here, where SQLite would sort every row.
class OrdemDeCriacao {
public:
  explicit OrdemDeCriacao(std::string &saida) : saida_(saida) {}

  // Before writing a field: closes the run of equal names when this one differs.
  void antes(std::string_view nome) {
    if (!trechos_.empty() && !mesmoNome(nome, nome_)) fechar();
    nome_.assign(nome);
    inicio_ = saida_.size();
  }
  // After writing it: where its text lies (without the comma before it).
  void depois(int64_t rowid) {
    size_t inicio = inicio_ + (saida_[inicio_] == ',' ? 1 : 0);
    trechos_.push_back({rowid, inicio, saida_.size()});
  }
  void fechar() {
    if (trechos_.size() > 1 && !std::is_sorted(trechos_.begin(), trechos_.end(), antesDe)) {
      size_t comeco = trechos_.front().inicio;
      copia_.assign(saida_, comeco, saida_.size() - comeco);
      std::sort(trechos_.begin(), trechos_.end(), antesDe);
      size_t p = comeco;
      for (size_t i = 0; i < trechos_.size(); ++i) {
        if (i > 0) saida_[p++] = ',';
        const auto &t = trechos_[i];
        copia_.copy(saida_.data() + p, t.fim - t.inicio, t.inicio - comeco);
        p += t.fim - t.inicio;
      }
    }
    trechos_.clear();
  }

private:
  struct Trecho {
    int64_t rowid;
    size_t inicio, fim;
  };
  static bool antesDe(const Trecho &a, const Trecho &b) { return a.rowid < b.rowid; }
  std::string &saida_;
  std::string nome_, copia_;
  size_t inicio_ = 0;
  std::vector<Trecho> trechos_;
};

} // namespace

Resultado list(Chamada &c) {
  auto fazenda = c.entrada.identificadorOpcional("farmId", kMsgFazenda);
  auto fazendas = fazendasVisiveis(c);
  // Each filter walks its own covering index in name order; the rowid follows the field's columns.
  constexpr int kRowid = T_GEOJSON;
  Consulta q(c.banco(), std::string("SELECT ") + kColunasTalhao + ", t.rowid FROM talhoes t WHERE " +
                            (fazenda ? "t.farm_id = :fazenda AND t.org_id = :org" : "t.org_id = :org") +
                            " ORDER BY t.nome COLLATE NOCASE");
  q->bind(":org", c.org());
  if (fazenda) q->bind(":fazenda", *fazenda);
  EscritorJson w(true);
  w.lista();
  OrdemDeCriacao ordem(w.saida());
  Leitura l(*q);
  while (l.proxima()) {
    auto f = fazendas.achar(l.vista(T_FAZENDA));
    if (!f) continue;
    ordem.antes(l.vista(T_NOME));
    escreverTalhao(w, l, *f, false);
    ordem.depois(l.inteiro(kRowid));
  }
  ordem.fechar();
  w.fim();
  return Resultado::escrito(std::move(w));
}

Resultado get(Chamada &c) {
  std::string id = c.entrada.identificador("id", "Informe o talhão.");
  exigirTalhao(c, id);
  Consulta q(c.banco(), std::string("SELECT ") + kColunasTalhao + ", " + kDocumentosTalhao +
                            ", f.nome AS fazenda_nome, p.nome AS produtor_nome FROM talhoes t JOIN fazendas f ON f.id = t.farm_id "
                            "JOIN produtores p ON p.id = f.producer_id WHERE t.id = ?");
  q->bind(1, id);
  Leitura l(*q);
  if (!l.proxima()) naoEncontrado("Talhão não encontrado.");
  NomesFazenda nomes(l.vista(T_COLETAS + 1), l.vista(T_COLETAS + 2));
  EscritorJson w(true);
  escreverTalhao(w, l, nomes, true);
  return Resultado::escrito(std::move(w));
}

Resultado create(Chamada &c) {
  const auto &e = c.entrada;
  std::string fazenda = e.identificador("farmId", kMsgFazenda);
  std::string nome = e.nome("nome", kMsgNome);
  auto area = e.numeroOpcional("areaHa", kMsgArea, true, false);
  auto geojson = e.documento("geojson");
  Transacao t(c.banco());
  exigirFazenda(c, fazenda);
  Consulta q(c.banco(), "INSERT INTO talhoes (id, org_id, farm_id, nome, area_ha, geojson, criado_em) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
  q->bind(1, novoId());
  q->bind(2, c.org());
  q->bind(3, fazenda);
  q->bind(4, nome);
  if (area) q->bind(5, *area);
  else q->bind(5);
  ligarOpcional(*q, 6, geojson);
  q->bind(7, agoraIso());
  q->exec();
  t.confirmar();
  return semDados();
}

Resultado update(Chamada &c) {
  const auto &e = c.entrada;
  std::string id = e.identificador("id", "Informe o talhão.");
  auto fazenda = e.identificadorOpcional("farmId", kMsgFazenda);
  auto nome = e.nomeOpcional("nome", kMsgNome);
  auto area = e.numeroOpcional("areaHa", kMsgArea, true, false);
  auto geojson = e.documento("geojson");
  auto plano = e.documento("planoAmostragem");
  Transacao t(c.banco());
  exigirTalhao(c, id);
  if (fazenda) exigirFazenda(c, *fazenda);
  Atualizacao a("talhoes", id);
  a.texto("farm_id", fazenda);
  a.texto("nome", nome);
  a.numero("area_ha", area);
  a.texto("geojson", geojson);
  a.texto("plano_amostragem", plano);
  a.executar(c.banco());
  if (fazenda) {
    // The field's analyses follow it to its new farm.
    Consulta q(c.banco(), "UPDATE analises SET farm_id = ? WHERE field_id = ?");
    q->bind(1, *fazenda);
    q->bind(2, id);
    q->exec();
  }
  t.confirmar();
  return semDados();
}

Resultado remove(Chamada &c) {
  return removerRegistro(c, "talhoes", "Informe o talhão.", exigirTalhao);
}

} // namespace fields

} // namespace lavrinox
