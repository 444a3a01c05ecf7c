import { describe, expect, it } from "vitest";
import type { Laudo, Produto } from "../solo/tipos";
import { calcularPrevia } from "./previa";

const camada = (id: string, baseCm: number, parametros: Laudo["amostras"][number]["parametros"], talhao?: string) => ({
  id,
  ...(talhao ? { talhao } : {}),
  profundidade: { topoCm: baseCm - 20, baseCm },
  parametros,
  temCoordenadas: false,
});

const laudo: Laudo = {
  cabecalho: {},
  amostras: [camada("A", 20, { vPercent: 40, t: 7.5 }, "T1"), camada("A", 40, { mPercent: 30, ca: 0.3 }), camada("B", 20, { vPercent: 70, t: 6 })],
};

const produtos: Produto[] = [
  { id: "cal", nome: "Calcário", unidade: "t/ha", tipoFormula: "calcario_saturacao", params: { v2: 60, prnt: 90, doseMax: 5000 } },
  { id: "boro", nome: "Boro", unidade: "L/ha", tipoFormula: "limiar_boro", params: { critico: 0.2, dose: 2 } },
  { id: "x", nome: "Desconhecido", unidade: "kg/ha", tipoFormula: "inexistente" as Produto["tipoFormula"], params: {} },
];

describe("recommendation preview", () => {
  it("one row per sample id with pt-BR doses, a star on doses with warnings and the memory as hover text", () => {
    const previa = calcularPrevia(laudo, produtos);
    expect(previa.linhas.map((l) => [l.id, l.talhao])).toEqual([
      ["A", "T1"],
      ["B", undefined],
    ]);
    // (60 - 40) × 7.5 / 90 × 1000 / 1000 t/ha = 1.666…
    expect(previa.linhas[0].celulas[0]).toMatchObject({ texto: "1,67" });
    expect(previa.linhas[0].celulas[0].detalhamento).not.toBe("");
    expect(previa.linhas[1].celulas[0].texto).toBe("0");
    expect(previa.linhas[0].celulas[2].texto).toMatch(/ \*$/);
  });

  it("lists each distinct warning once, rows first, then products", () => {
    const { avisos } = calcularPrevia(laudo, produtos);
    expect(new Set(avisos).size).toBe(avisos.length);
    expect(avisos.some((a) => a.includes("inexistente"))).toBe(true);
    // The first warnings come from the first row.
    const primeiraLinha = calcularPrevia({ ...laudo, amostras: laudo.amostras.slice(0, 2) }, produtos).avisos;
    expect(avisos.slice(0, primeiraLinha.length)).toEqual(primeiraLinha);
  });

  it("the yield reaches the maintenance products", () => {
    const manutencao: Produto = { id: "k", nome: "KCl", unidade: "kg/ha", tipoFormula: "manutencao", params: { exportacao: 20, teor: 50 } };
    const [sem, com] = [undefined, 3].map((p) => calcularPrevia(laudo, [manutencao], p).linhas[0].celulas[0].texto);
    expect(sem).not.toBe(com);
    expect(com).toBe("120");
  });
});
