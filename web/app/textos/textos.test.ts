import { describe, expect, test } from "vitest";
import { textos } from "./textos";
import { DICIONARIO_UI } from "./dicionario";

describe("texts built from numbers", () => {
  test.each([
    [textos.cadTotal(1), "1 registro"],
    [textos.cadTotal(0), "0 registros"],
    [textos.cadTotal(2), "2 registros"],
    [textos.cadPagina(1, 1), "Página 1 de 1"],
    [textos.cadPagina(3, 12), "Página 3 de 12"],
    [textos.zonasCarregadasN(1), "1 zona carregada"],
    [textos.zonasCarregadasN(0), "0 zonas carregadas"],
    [textos.editorZonaContador(2, 7), "Zona 2 de 7"],
    [textos.analiseExcluirConfirma(""), 'Excluir a análise ""? Os arquivos gerados também serão removidos.'],
    [textos.analiseExcluirConfirma("Soja 24/25"), 'Excluir a análise "Soja 24/25"? Os arquivos gerados também serão removidos.'],
    [
      textos.monAlertaTexto(0.4, 0.65),
      "A última leitura (NDVI 0.40) está bem abaixo da média recente do talhão (0.65). Vale ir a campo verificar (praga, seca, daninha ou nutrição).",
    ],
    [textos.monMontandoDesc(1).split(" até")[0], "1 cena carregada"],
    [textos.monMontandoDesc(4).split(" até")[0], "4 cenas carregadas"],
    [DICIONARIO_UI.laudo.amostrasTitulo(1), "1 amostra extraída"],
    [DICIONARIO_UI.laudo.amostrasTitulo(0), "0 amostras extraídas"],
    [DICIONARIO_UI.pareamento.resumo(3, 5), "3 de 5 zonas ligadas"],
    [DICIONARIO_UI.pareamento.gpsResumo(3, 0, 0, 0), "3 zonas pareadas por GPS"],
    [DICIONARIO_UI.pareamento.gpsResumo(3, 2, 0, 1), "3 zonas pareadas por GPS · 2 ponto(s) fora de zona · 1 em conflito"],
    [DICIONARIO_UI.pareamento.gpsResumo(1, 1, 4, 2), "1 zonas pareadas por GPS · 1 ponto(s) fora de zona · 4 sem amostra no laudo · 2 em conflito"],
  ])("%s", (obtido, esperado) => {
    expect(obtido).toBe(esperado);
  });

  test("the no-connection text starts with its fixed sentence", () => {
    expect(DICIONARIO_UI.auth.semConexao.startsWith("Sem conexão com o servidor. ")).toBe(true);
  });
});
