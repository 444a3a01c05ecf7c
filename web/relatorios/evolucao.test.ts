import { describe, expect, test } from "vitest";
import { getDocument } from "pdfjs-dist/legacy/build/pdf.mjs";
import { PARAMETROS_EVOLUCAO, gerarHistoricoPdf, type ItemEvolucao } from "./evolucao";

const MM = 72 / 25.4;

interface Texto {
  str: string;
  pagina: number;
  /** Left and right ends and the baseline, in millimetres from the top-left corner. */
  x: number;
  fim: number;
  y: number;
}

async function textos(bytes: Uint8Array): Promise<Texto[]> {
  const doc = await getDocument({ data: bytes.slice(), isEvalSupported: false }).promise;
  const todos: Texto[] = [];
  for (let n = 1; n <= doc.numPages; n++) {
    const pagina = await doc.getPage(n);
    const altura = pagina.view[3];
    for (const item of (await pagina.getTextContent()).items) {
      if (!("str" in item) || !item.str.trim()) continue;
      const [, , , , x, y] = item.transform;
      todos.push({ str: item.str, pagina: n, x: x / MM, fim: (x + item.width) / MM, y: (altura - y) / MM });
    }
  }
  return todos;
}

const achar = (t: Texto[], str: string) => t.filter((i) => i.str === str);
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
    const titulos = t.filter((i) => i.str === "K (cmolc)");
    expect(titulos).toHaveLength(1);
    const linhaK = t.filter((i) => Math.abs(i.y - titulos[0].y) < 1).map((i) => i.str);
    expect(linhaK).toEqual(["K (cmolc)", "0,31", "—"]);
    expect(t.some((i) => i.str === "B (mg/dm3)")).toBe(false);
  });

  test("nine charts fill five rows: the ninth stands alone in the left column of a new page, the table below it", async () => {
    const cheio = Object.fromEntries(PARAMETROS_EVOLUCAO.map((p, i) => [p.chave, i + 1]));
    const t = await textos(gerar(campanhas(cheio, { ...cheio, phCaCl2: 9 })).bytes);
    const titulos = PARAMETROS_EVOLUCAO.map((p) => t.find((i) => i.str === p.rotulo && i.x < 120)!);
    expect(titulos.map((i) => [i.pagina, Math.round(i.x), Math.round(i.y)])).toEqual([
      [1, 14, 45], [1, 110, 45], [1, 14, 95], [1, 110, 95], [1, 14, 145], [1, 110, 145], [1, 14, 195], [1, 110, 195], [2, 14, 16],
    ]);
    const cabecalho = t.find((i) => i.str === "Parâmetro")!;
    expect(cabecalho.pagina).toBe(2);
    expect(cabecalho.y).toBeGreaterThan(66);
    expect(cabecalho.y).toBeLessThan(72);
  });

  test("nine campaigns: only the campaign labels, no value labels", async () => {
    const nove = campanhas(...Array.from({ length: 9 }, (_, i) => ({ vPercent: 40 + i })));
    const t = await textos(gerar(nove).bytes);
    const sobGrafico = t.filter((i) => i.y < 90 && i.y > 45);
    expect(sobGrafico.filter((i) => /^Safra \d$/.test(i.str))).toHaveLength(9);
    expect(sobGrafico.filter((i) => i.str === "44")).toHaveLength(0);
    expect(t.filter((i) => i.str === "44")).toHaveLength(1);
  });

  test("header and field line; the logo moves the title column", async () => {
    const t = await textos(gerar(campanhas({ ca: 2 }, { ca: 3 }), "Talhão 7").bytes);
    expect(achar(t, "Lavrinox")[0]).toMatchObject({ x: expect.closeTo(14, 2) });
    expect(achar(t, "Evolução do talhão")[0].y).toBeCloseTo(23, 1);
    const data = t.find((i) => /^\d{2}\/\d{2}\/\d{4}$/.test(i.str))!;
    expect(data.fim).toBeCloseTo(196, 0);
    const rotulo = t.find((i) => i.str.startsWith("Talhão:"))!;
    const nome = t.find((i) => i.str === "Talhão 7")!;
    expect([rotulo.x, rotulo.y]).toEqual([expect.closeTo(14, 2), expect.closeTo(37, 1)]);
    expect(nome.x).toBeGreaterThan(rotulo.x + 10);

    const PNG_1x1 = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";
    const comLogo = gerarHistoricoPdf({ nomeTalhao: "T", logo: { dataUrl: PNG_1x1, w: 200, h: 100 }, itens: campanhas({ ca: 2 }, { ca: 3 }) });
    expect(achar(await textos(comLogo.bytes), "Lavrinox")[0].x).toBeCloseTo(42, 1);
  });

  test.each([
    ["Talhão 1", "evolucao-Talho_1.pdf"],
    ["@#$%", "evolucao-talhao.pdf"],
    ["", "evolucao-talhao.pdf"],
  ])("field %j gives %s", (nome, arquivo) => expect(gerar(campanhas({ ca: 1 }, { ca: 2 }), nome).nomeArquivo).toBe(arquivo));
});
