// Satellite vegetation index: `monitoring.serie`, `monitoring.imagem` and
// `zones.ndviComposite`. No imagery source is configured in this service:
// inputs are checked, then the call is refused with a message that says so.
#include "rotas/procedimentos.hpp"
#include "rotas/registro.hpp"

namespace lavrinox {

namespace {

[[noreturn]] void semImagens() {
  throw ErroRpc(CodigoErro::PRECONDITION_FAILED,
                "Nenhuma fonte de imagens de satélite está configurada neste serviço; "
                "o índice de vegetação (NDVI) não está disponível.");
}

} // namespace

namespace satelite {

Resultado serie(Chamada &c) {
  std::string field = c.entrada.identificador("fieldId", "Informe o talhão.");
  c.entrada.inteiroOpcional("meses", "O período deve ser um número inteiro de 3 a 48 meses.", 3, 48);
  exigirTalhao(c, field);
  semImagens();
}

Resultado imagem(Chamada &c) {
  std::string field = c.entrada.identificador("fieldId", "Informe o talhão.");
  if (c.entrada.tem("data")) c.entrada.data("data", "Data inválida (use AAAA-MM-DD).");
  exigirTalhao(c, field);
  semImagens();
}

Resultado ndviComposite(Chamada &c) {
  const auto &contorno = c.entrada.valor("contorno");
  const char *msgContorno = "Informe o contorno (Polygon ou MultiPolygon).";
  if (!contorno.is_object() || !contorno.contains("type") ||
      (contorno["type"] != "Polygon" && contorno["type"] != "MultiPolygon"))
    recusarEntrada(msgContorno);
  c.entrada.inteiroOpcional("meses", "O período deve ser um número inteiro de 6 a 48 meses.", 6, 48);
  auto field = c.entrada.identificadorOpcional("fieldId", "Informe o talhão.");
  if (field) exigirTalhao(c, *field);
  semImagens();
}

} // namespace satelite

} // namespace lavrinox
