// Router `monitoring` and `zones.ndviComposite`: satellite vegetation index.
// No imagery source is configured in this service: inputs are checked, then
// the call is refused with a message that says so.
#include "rotas/contexto.hpp"
#include "rotas/registro.hpp"

namespace lavrinox {

namespace {

[[noreturn]] void semImagens() {
  throw ErroRpc(CodigoErro::PRECONDITION_FAILED,
                "Nenhuma fonte de imagens de satélite está configurada neste serviço; "
                "o índice de vegetação (NDVI) não está disponível.");
}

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

Resultado composicao(Chamada &c) {
  c.exigirPapel(Papel::AGRONOMO);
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

} // namespace

void registrarMonitoring(TabelaProcedimentos &t) {
  using T = TipoProcedimento;
  t["monitoring.serie"] = {T::CONSULTA, false, serie};
  t["monitoring.imagem"] = {T::CONSULTA, false, imagem};
  t["zones.ndviComposite"] = {T::ALTERACAO, false, composicao};
}

} // namespace lavrinox
