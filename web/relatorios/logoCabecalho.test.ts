import { describe, expect, test } from "vitest";
import { png } from "../api/teste/imagens";
import { gerarHistoricoPdf } from "./evolucao";
import { caixaDoLogo, pixelsDoLogo } from "./logoCabecalho";
import { gerarRelatorioPdf } from "./relatorioPdf";
import { lerImagensPdf, lerTextosPdf } from "./teste/lerPdf";
import type { ImagemRelatorio } from "./tipos";

describe("the logo's box and pixels", () => {
  test.each([
    ["twice as wide as high", 200, 100, { largura: 24, altura: 12 }],
    ["4096 × 16", 4096, 16, { largura: 48, altura: 0.1875 }],
    ["16 × 4096", 16, 4096, { largura: 0.046875, altura: 12 }],
  ])("%s is drawn in its proportions within 48 × 12 mm", (_caso, w, h, caixa) => {
    expect(caixaDoLogo(w, h)).toEqual(caixa);
  });

  test.each([[0, 10], [10, 0], [Number.NaN, 10], [Infinity, 10]])("%d × %d has no box", (w, h) => {
    expect(caixaDoLogo(w, h)).toBeNull();
  });

  test.each([
    // 48 × 12 mm at 300 dpi is 567 × 142 pixels.
    [4096, 16, { w: 567, h: 2 }],
    [16, 4096, { w: 1, h: 142 }],
    [2000, 1000, { w: 284, h: 142 }],
    [120, 60, { w: 120, h: 60 }],
  ])("%d × %d keeps %o: no more than the box prints at 300 dpi (to the pixel), never enlarged", (w, h, esperado) => {
    const kept = pixelsDoLogo(w, h);
    expect(kept).toEqual(esperado);
    const caixa = caixaDoLogo(kept.w, kept.h)!;
    expect(Math.max(kept.w / caixa.largura, kept.h / caixa.altura) * 25.4).toBeLessThan(301);
  });
});

// 1 × 1 picture: the writers take the size from the record.
const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

const RELATORIOS = [
  [
    "recommendation",
    (logo: ImagemRelatorio | null) =>
      gerarRelatorioPdf({ org: "Cooperativa Agroindustrial Sul", logo, mapaImg: null, produtor: "P", fazenda: "F", nomeAnalise: "A", rt: null, assinadoEm: null, zonas: [], camposDose: [] }),
    "Recomendação de adubação",
  ],
  ["field-evolution", (logo: ImagemRelatorio | null) => gerarHistoricoPdf({ nomeTalhao: "T", logo, itens: [] }), "Evolução do talhão"],
] as const;

describe.each(RELATORIOS)("%s report header", (_relatorio, gerar, titulo) => {
  test.each([
    ["very wide", 4096, 16],
    ["very tall", 16, 4096],
  ])("a %s logo stays in its box above the rule; the title follows it, the other texts stay put", async (_caso, w, h) => {
    const sem = (await lerTextosPdf(gerar(null).bytes)).textos;
    const bytes = gerar({ dataUrl: PNG, w, h }).bytes;
    const [imagem, ...outras] = await lerImagensPdf(bytes);
    expect(outras).toEqual([]);
    const caixa = caixaDoLogo(w, h)!;
    expect(imagem).toEqual({ pagina: 1, x: expect.closeTo(14, 2), y: expect.closeTo(8, 2), largura: expect.closeTo(caixa.largura, 2), altura: expect.closeTo(caixa.altura, 2) });
    expect(imagem.largura).toBeLessThanOrEqual(48.01);
    expect(imagem.y + imagem.altura).toBeLessThanOrEqual(20.01);

    const com = (await lerTextosPdf(bytes)).textos;
    const titulos = new Set(["Lavrinox", titulo]);
    for (const t of com.filter((t) => titulos.has(t.texto))) expect(t.x).toBeCloseTo(14 + caixa.largura + 4, 1);
    const resto = (textos: typeof com) => textos.filter((t) => !titulos.has(t.texto)).map(({ texto, x, y }) => [texto, x.toFixed(2), y.toFixed(2)]);
    expect(resto(com)).toEqual(resto(sem));
    // The texts right-aligned at 196 start after the title column ends.
    const fimTitulos = Math.max(...com.filter((t) => titulos.has(t.texto)).map((t) => t.fim));
    for (const t of com.filter((t) => t.y < 30 && !titulos.has(t.texto))) expect(t.x).toBeGreaterThan(fimTitulos);
  });

  test("the logo is stored with the fast deflate (PNG Sub predictor), not the slow one", () => {
    const logo = png(567, 142, { pixels: true, rgba: true });
    const pdf = Buffer.from(gerar({ dataUrl: `data:image/png;base64,${logo.toString("base64")}`, w: 567, h: 142 }).bytes).toString("latin1");
    expect(pdf.match(/\/Predictor \d+/g)).toEqual(["/Predictor 11"]);
  });
});
