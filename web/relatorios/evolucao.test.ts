import { describe, expect, test } from "vitest";
import { lerTextosPdf, type TextoLido } from "./teste/lerPdf";
import { PARAMETROS_EVOLUCAO, gerarHistoricoPdf } from "./evolucao";
import type { ItemEvolucao } from "./tipos";

const textos = async (bytes: Uint8Array) => (await lerTextosPdf(bytes)).textos;
const achar = (t: TextoLido[], str: string) => t.filter((i) => i.texto === str);
const campanhas = (...laudos: Record<string, number>[]): ItemEvolucao[] => laudos.map((laudo, i) => ({ rotulo: `Safra ${i + 1}`, laudo }));
const gerar = (itens: ItemEvolucao[], nomeTalhao = "Talhão Norte") => gerarHistoricoPdf({ nomeTalhao, logo: null, itens });

describe("field-evolution report", () => {
  test("pH 5.0 and 5.6: the axis runs from 4.91 to 5.69, its labels right-aligned at the plot's left; both values labelled", async () => {
    const t = await textos(gerar(campanhas({ phCaCl2: 5 }, { phCaCl2: 5.6 })).bytes);
    const [topo] = achar(t, "5,69");
    const [base] = achar(t, "4,91");
    expect(topo.fim).toBeCloseTo(14 + 12 - 1.5, 1);
    expect([topo.y, base.y].map((v) => +v.toFixed(1))).toEqual([50.5, 79]);
    // Values 2 mm above their points: 5.6 sits 15 % of the span below the top of the plot.
    const [v2] = achar(t, "5,6");
    expect(v2.y).toBeCloseTo(49 + (0.09 / 0.78) * 30 - 2, 1);
    expect((v2.x + v2.fim) / 2).toBeCloseTo(26 + 74, 1);
    expect(achar(t, "5")).toHaveLength(2);
    expect(achar(t, "pH CaCl2")[0]).toMatchObject({ x: expect.closeTo(14, 2) });
  });

  test("equal values: span |hi|, so the axis runs from 4.25 to 5.75", async () => {
    const t = await textos(gerar(campanhas({ phCaCl2: 5 }, { phCaCl2: 5 })).bytes);
    expect(achar(t, "5,75")).toHaveLength(1);
    expect(achar(t, "4,25")).toHaveLength(1);
  });

  test("a parameter in one campaign only has no chart but a table row with a dash for the others", async () => {
    const t = await textos(gerar(campanhas({ phCaCl2: 5, k: 0.31 }, { phCaCl2: 5.4 })).bytes);
    const titulos = t.filter((i) => i.texto === "K (cmolc)");
    expect(titulos).toHaveLength(1);
    const linhaK = t.filter((i) => Math.abs(i.y - titulos[0].y) < 1).map((i) => i.texto);
    expect(linhaK).toEqual(["K (cmolc)", "0,31", "—"]);
    expect(t.some((i) => i.texto === "B (mg/dm3)")).toBe(false);
  });

  test("nine charts fill five rows: the ninth stands alone in the left column of a new page, the table below it", async () => {
    const cheio = Object.fromEntries(PARAMETROS_EVOLUCAO.map((p, i) => [p.chave, i + 1]));
    const t = await textos(gerar(campanhas(cheio, { ...cheio, phCaCl2: 9 })).bytes);
    const titulos = PARAMETROS_EVOLUCAO.map((p) => t.find((i) => i.texto === p.rotulo && i.x < 120)!);
    expect(titulos.map((i) => [i.pagina, Math.round(i.x), Math.round(i.y)])).toEqual([
      [1, 14, 45], [1, 110, 45], [1, 14, 95], [1, 110, 95], [1, 14, 145], [1, 110, 145], [1, 14, 195], [1, 110, 195], [2, 14, 16],
    ]);
    const cabecalho = t.find((i) => i.texto === "Parâmetro")!;
    expect(cabecalho.pagina).toBe(2);
    expect(cabecalho.y).toBeGreaterThan(66);
    expect(cabecalho.y).toBeLessThan(72);
  });

  test("nine campaigns: only the campaign labels, no value labels", async () => {
    const nove = campanhas(...Array.from({ length: 9 }, (_, i) => ({ vPercent: 40 + i })));
    const t = await textos(gerar(nove).bytes);
    const sobGrafico = t.filter((i) => i.y < 90 && i.y > 45);
    expect(sobGrafico.filter((i) => /^Safra \d$/.test(i.texto))).toHaveLength(9);
    expect(sobGrafico.filter((i) => i.texto === "44")).toHaveLength(0);
    expect(t.filter((i) => i.texto === "44")).toHaveLength(1);
  });

  test("header and field line; the logo moves the title column", async () => {
    const t = await textos(gerar(campanhas({ ca: 2 }, { ca: 3 }), "Talhão 7").bytes);
    expect(achar(t, "Lavrinox")[0]).toMatchObject({ x: expect.closeTo(14, 2) });
    expect(achar(t, "Evolução do talhão")[0].y).toBeCloseTo(23, 1);
    const data = t.find((i) => /^\d{2}\/\d{2}\/\d{4}$/.test(i.texto))!;
    expect(data.fim).toBeCloseTo(196, 0);
    // The bold label and the name run on as one line of text.
    const linha = t.find((i) => i.texto.startsWith("Talhão:"))!;
    expect([linha.texto, linha.x, linha.y]).toEqual(["Talhão: Talhão 7", expect.closeTo(14, 2), expect.closeTo(37, 1)]);

    const PNG_1x1 = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
    const comLogo = gerarHistoricoPdf({ nomeTalhao: "T", logo: { dataUrl: PNG_1x1, w: 200, h: 100 }, itens: campanhas({ ca: 2 }, { ca: 3 }) });
    expect(achar(await textos(comLogo.bytes), "Lavrinox")[0].x).toBeCloseTo(42, 1);
  });

  test("names and campaign labels outside the standard font's characters come back as written", async () => {
    const nome = "Gleba Őrs № 2 — CO₂";
    const t = await textos(gerarHistoricoPdf({ nomeTalhao: nome, logo: null, itens: [{ rotulo: "Safra ½", laudo: { k: 1 } }, { rotulo: "2ª safra", laudo: { k: 2 } }] }).bytes);
    expect(t.find((i) => i.texto.startsWith("Talhão:"))?.texto).toBe("Talhão: " + nome);
    expect(achar(t, "Safra ½").length).toBeGreaterThan(0);
    expect(achar(t, "2ª safra").length).toBeGreaterThan(0);
  });

  test.each([
    ["Talhão 1", "evolucao-Talho_1.pdf"],
    ["@#$%", "evolucao-talhao.pdf"],
    ["", "evolucao-talhao.pdf"],
  ])("field %j gives %s", (nome, arquivo) => expect(gerar(campanhas({ ca: 1 }, { ca: 2 }), nome).nomeArquivo).toBe(arquivo));
});
