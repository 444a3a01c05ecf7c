#include "imagens/procedimentos.hpp"

#include "imagens/imagens.hpp"

#include <sodium.h>

namespace lavrinox::imagens {

namespace {

ServicoImagens &imagensDo(Chamada &c) {
  if (!c.servico.imagens)
    throw ErroRpc(CodigoErro::PRECONDITION_FAILED,
                  "Nenhuma fonte de imagens de satélite está configurada neste serviço; "
                  "o índice de vegetação (NDVI) não está disponível.");
  return *c.servico.imagens;
}

Contorno contornoDoTalhao(Chamada &c, const std::string &fieldId) {
  Consulta q(c.banco(), "SELECT geojson FROM talhoes WHERE id = ? AND org_id = ?");
  q->bind(1, fieldId);
  q->bind(2, c.org());
  std::optional<Contorno> contorno;
  if (q->executeStep() && !q->getColumn(0).isNull())
    contorno = lerContorno(nlohmann::json::parse(q->getColumn(0).getString(), nullptr, false));
  if (!contorno)
    throw ErroRpc(CodigoErro::PRECONDITION_FAILED,
                  "Este talhão ainda não tem contorno; importe ou desenhe as zonas para ver o NDVI.");
  return *contorno;
}

nlohmann::json bbox(const Grade &g) { return {g.oeste, g.sul, g.leste, g.norte}; }

std::string base64(const std::string &bytes) {
  std::string s(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(s.data(), s.size(), reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  s.pop_back(); // the terminating NUL
  return s;
}

} // namespace

Resultado serieDoTalhao(Chamada &c, const std::string &fieldId, int meses) {
  auto &imagens = imagensDo(c);
  SerieNdvi s = imagens.serie(c.org(), contornoDoTalhao(c, fieldId), meses);
  nlohmann::json pontos = nlohmann::json::array();
  for (const auto &p : s.pontos)
    pontos.push_back({{"data", p.data}, {"ndviMedio", arredondar3(p.ndviMedio)}});
  return nlohmann::json{{"pontos", std::move(pontos)}, {"preenchendo", s.preenchendo}};
}

Resultado imagemDoTalhao(Chamada &c, const std::string &fieldId, const std::optional<std::string> &data) {
  auto &imagens = imagensDo(c);
  ImagemNdvi i = imagens.imagem(c.org(), contornoDoTalhao(c, fieldId), data);
  return nlohmann::json{{"bbox", bbox(i.grade)}, {"pngBase64", base64(i.png)}};
}

Resultado composicaoDoContorno(Chamada &c, const nlohmann::json &geo, int meses) {
  auto &imagens = imagensDo(c);
  auto contorno = lerContorno(geo);
  if (!contorno)
    recusarEntrada(
        "Contorno inválido: use um Polygon ou MultiPolygon com coordenadas de longitude e latitude.");
  RasterNdvi r = imagens.composicao(c.org(), *contorno, meses);
  nlohmann::json valores = nlohmann::json::array();
  for (float v : r.valores)
    valores.push_back(std::isnan(v) ? nlohmann::json(nullptr) : nlohmann::json(arredondar3(v)));
  return nlohmann::json{{"largura", r.grade.largura},
                        {"altura", r.grade.altura},
                        {"bbox", bbox(r.grade)},
                        {"valores", std::move(valores)}};
}

} // namespace lavrinox::imagens
