import { describe, expect, test } from "vitest";
import { carregarConfigConta, salvarConfigConta, type AcessoConfigConta } from "./configOrganizacao";
import { PRODUTOS_PADRAO } from "./catalogo";
import { faixasPadrao } from "./faixas";
import type { OrgConfig } from "./tipos";

function servicoFalso(inicial: OrgConfig | null) {
  const gravados: OrgConfig[] = [];
  let atual = inicial;
  const acesso: AcessoConfigConta = {
    getConfig: async () => ({ config: atual === null ? null : structuredClone(atual) }),
    setConfig: async (config) => {
      gravados.push(structuredClone(config));
      atual = structuredClone(config);
    },
  };
  return { acesso, gravados };
}

describe("organisation configuration through the service", () => {
  test("an organisation without a document reads the defaults", async () => {
    const { acesso } = servicoFalso(null);
    const config = await carregarConfigConta(acesso);
    expect(config.produtos).toHaveLength(PRODUTOS_PADRAO.length);
    expect(config.formulas).toEqual([]);
    expect(config.faixas).toEqual(faixasPadrao());
  });

  test("the first save of bands stores all three keys, default products included", async () => {
    const { acesso, gravados } = servicoFalso(null);
    const faixas = { ...faixasPadrao(), phAgua: [{ ate: null, classe: "Único", cor: "#000000" }] };
    await salvarConfigConta({ faixas }, acesso);
    expect(gravados).toHaveLength(1);
    expect(Object.keys(gravados[0]).sort()).toEqual(["faixas", "formulas", "produtos"]);
    expect(gravados[0].produtos).toHaveLength(PRODUTOS_PADRAO.length);
    expect(gravados[0].faixas?.phAgua).toEqual(faixas.phAgua);
  });

  test("a save keeps the stored keys it does not pass", async () => {
    const formulas = [{ id: "f-1", nome: "Minha", expressao: "2 * argila" }];
    const { acesso, gravados } = servicoFalso({ produtos: [], formulas });
    await salvarConfigConta({ produtos: [structuredClone(PRODUTOS_PADRAO[0])] }, acesso);
    expect(gravados[0].formulas).toEqual(formulas);
    expect(gravados[0].produtos).toHaveLength(1);
  });

  test("service errors pass through untouched", async () => {
    const erro = new Error("Sem permissão");
    const acesso: AcessoConfigConta = { getConfig: () => Promise.reject(erro), setConfig: async () => undefined };
    await expect(carregarConfigConta(acesso)).rejects.toBe(erro);
    await expect(salvarConfigConta({ formulas: [] }, acesso)).rejects.toBe(erro);
  });
});
