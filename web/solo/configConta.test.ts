import { describe, expect, it } from "vitest";
import { PRODUTOS_PADRAO } from "./catalogo";
import { completarConfigConta, sobreporConfigConta } from "./configConta";
import { FAIXAS_PADRAO } from "./faixas";

describe("completarConfigConta", () => {
  it("fills a missing document with editable copies of the defaults", () => {
    const config = completarConfigConta(null);
    expect(config.produtos).toEqual(PRODUTOS_PADRAO);
    expect(config.formulas).toEqual([]);
    expect(config.faixas).toEqual(FAIXAS_PADRAO);
    config.produtos[0].params.v2 = 70;
    config.faixas.k[0].ate = 9;
    expect(PRODUTOS_PADRAO[0].params.v2).toBe(60);
    expect(FAIXAS_PADRAO.k[0].ate).toBe(0.05);
  });

  it("keeps stored keys, also empty ones", () => {
    const faixas = { k: [{ ate: null, classe: "qualquer", cor: "#000000" }] };
    expect(completarConfigConta({ produtos: [], faixas })).toEqual({ produtos: [], formulas: [], faixas });
  });

  it("lays the given keys over the current document, writing all three", () => {
    const atual = completarConfigConta(undefined);
    const formulas = [{ id: "f1", nome: "F", expressao: "1" }];
    const salvo = sobreporConfigConta(atual, { formulas });
    expect(Object.keys(salvo)).toEqual(["produtos", "formulas", "faixas"]);
    expect(salvo).toEqual({ produtos: atual.produtos, formulas, faixas: atual.faixas });
  });
});
