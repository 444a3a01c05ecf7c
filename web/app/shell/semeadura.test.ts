import { describe, expect, test } from "vitest";
import { FORMULAS_EXEMPLO, PRODUTOS_PADRAO } from "../../solo/catalogo";
import type { Role } from "../../api/modelo";
import { deveSemear, semearConfiguracao } from "./semeadura";

function acesso(config: unknown, falhar?: "get" | "set") {
  const escritos: unknown[] = [];
  return {
    escritos,
    getConfig: async () => {
      if (falhar === "get") throw new Error("fora do ar");
      return { config } as never;
    },
    setConfig: async (c: unknown) => {
      if (falhar === "set") throw new Error("recusado");
      escritos.push(JSON.parse(JSON.stringify(c)));
    },
  };
}

const copia = (v: unknown) => JSON.parse(JSON.stringify(v));

describe("configuration seeding", () => {
  test("no configuration: products and formulas are written", async () => {
    const a = acesso(null);
    await semearConfiguracao(a);
    expect(a.escritos).toEqual([{ produtos: copia(PRODUTOS_PADRAO), formulas: copia(FORMULAS_EXEMPLO) }]);
  });

  test("products and bands without formulas: formulas added, both kept", async () => {
    const produtos = [{ id: "x", nome: "Meu calcário", unidade: "t/ha", tipoFormula: "dose_fixa", params: { dose: 1 } }];
    const faixas = { pMehlich: [{ ate: 10, classe: "Baixo", cor: "#f00" }] };
    const a = acesso({ produtos, faixas });
    await semearConfiguracao(a);
    expect(a.escritos).toEqual([{ produtos, faixas, formulas: copia(FORMULAS_EXEMPLO) }]);
  });

  test("a configuration with neither products nor formulas gets both defaults", async () => {
    const a = acesso({});
    await semearConfiguracao(a);
    expect(a.escritos).toEqual([{ produtos: copia(PRODUTOS_PADRAO), formulas: copia(FORMULAS_EXEMPLO) }]);
  });

  test("formulas present, even empty: nothing is written", async () => {
    const a = acesso({ produtos: [], formulas: [] });
    await semearConfiguracao(a);
    expect(a.escritos).toEqual([]);
  });

  test.each(["get", "set"] as const)("a failing %s is swallowed", async (falhar) => {
    await expect(semearConfiguracao(acesso(null, falhar))).resolves.toBeUndefined();
  });

  test.each([
    ["VISUALIZADOR", false],
    ["OPERADOR", false],
    ["AGRONOMO", true],
    ["OWNER", true],
  ] as const)("%s seeds: %s", (role: Role, esperado) => {
    expect(deveSemear({ id: "u", nome: "", email: "", isPlatformAdmin: false, orgAtual: { id: "o", role }, organizacoes: [] })).toBe(esperado);
  });

  test("no session or no current organisation never seeds", () => {
    expect(deveSemear(null)).toBe(false);
    expect(deveSemear({ id: "u", nome: "", email: "", isPlatformAdmin: true, orgAtual: null, organizacoes: [] })).toBe(false);
  });
});
