import { readFileSync } from "node:fs";
import { describe, expect, it, vi } from "vitest";

// Node has no DOMMatrix for the browser build; the legacy build runs the same parser here.
vi.mock("pdfjs-dist", () => import("pdfjs-dist/legacy/build/pdf.mjs"));

import { PAGINA_EXEMPLO, gerarLaudoPdf, type PaginaFicticia } from "./fixturas/laudoCeresPdf";
import { paginasIguais } from "./fixturas/paginasIguais";
import { LaudoNaoReconhecidoError, lerLaudoPdf } from "./leitoresLaudo";
import { recomendarPorAmostra } from "./motor";
import { ErroLeituraPdf, LIMITE_PAGINAS_PDF, extrairLinhasPdf, mensagemPaginasDemais } from "./pdf";
import { PRODUTOS_PADRAO } from "./catalogo";
import { laudoDaTabela } from "./laudo";
import { medirCusto } from "../geo/teste/custo";

const lerPdf = async (bytes: Uint8Array) => lerLaudoPdf(await extrairLinhasPdf(bytes));

describe("reading a generated report through pdf.js", () => {
  it("reads the example report into the expected samples", async () => {
    const avisos: string[] = [];
    const laudo = lerLaudoPdf(await extrairLinhasPdf(gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] })), undefined, avisos);
    // Organic matter in g/dm³ has no exact conversion to the %, and the row printed in % ends its label with a point.
    expect(avisos).toEqual(['M.O: valores deixados de fora: a unidade "g/dm³" não é a do parâmetro (%) nem tem conversão exata para ela.']);
    expect(laudo).toEqual({
      cabecalho: { proprietario: "João da Silva", propriedade: "Fazenda Boa Vista", municipio: "Rio Verde - GO" },
      amostras: [
        {
          id: "Amostra 01 - A",
          identificacao: "Amostra 01 - A",
          talhao: "Talhão 3",
          numeroSafrar: "1234/2024",
          profundidade: { topoCm: 0, baseCm: 20 },
          parametros: {
            phCaCl2: 5.1, phAgua: 5.8, pMehlich: 9.5, k: 0.12, ca: 2.4, mg: 0.9, hAl: 4.2, t: 7.62,
            vPercent: 44.9, mPercent: 5,
            extras: { k_mg_dm3: 47, ca_mg: 2.67, ca_mg_k: 27.5 },
          },
          temCoordenadas: false,
        },
        {
          id: "Amostra 01 - A",
          identificacao: "Amostra 01 - A",
          talhao: "Talhão 3",
          numeroSafrar: "1235/2024",
          profundidade: { topoCm: 20, baseCm: 40 },
          parametros: {
            phCaCl2: 4.6, phAgua: 5.2, pMehlich: 2.1, k: 0.08, ca: 0.3, mg: 0.2, hAl: 5.6, t: 6.18,
            vPercent: 9.4, mPercent: 38, b: 0.1,
            extras: { k_mg_dm3: 31, ca_mg: 1.5, ca_mg_k: 6.25 },
          },
          temCoordenadas: false,
        },
        {
          id: "P - 07",
          identificacao: "P - 07",
          talhao: "",
          numeroSafrar: "1236/2024",
          profundidade: { topoCm: 0, baseCm: 20 },
          parametros: {
            phCaCl2: 5.8, phAgua: 6.4, pMehlich: 18, k: 0.31, ca: 3.9, mg: 1.3, hAl: 2.9, t: 8.41,
            vPercent: 65.5, mPercent: 0, b: 0.4,
            extras: { k_mg_dm3: 121, ca_mg: 3, ca_mg_k: 16.8 },
          },
          temCoordenadas: false,
        },
      ],
    });
  });

  it("feeds the engine: the two layers of one sample make one recommendation row", async () => {
    const laudo = await lerPdf(gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] }));
    const [calcario, , gesso] = PRODUTOS_PADRAO;
    const porAmostra = recomendarPorAmostra(laudo, [calcario, gesso]);
    expect(porAmostra.map((a) => a.id)).toEqual(["Amostra 01 - A", "P - 07"]);
    // (60 − 44.9) · 7.62 / 100 = 1.15 t/ha; ÷ 0.85 = 1.35 t/ha
    expect(porAmostra[0].recomendacoes[0].dose).toBe(1354);
    // subsoil m% 38 > 20 and Ca 0.3 < 0.5, no clay in a PDF report: fixed dose 0
    expect(porAmostra[0].recomendacoes[1].detalhamento).toBe(
      "Indicado (m%=38 > 20; Ca=0.3 < 0.5), mas sem argila; dose fixa = 0 kg/ha.",
    );
  });

  it.each([
    ["below the detection limit", "cmolc/dm³", "< 0,1", "< 0,1"],
    ["in mmolc/dm³", "mmolc/dm³", "1", "1 mmolc/dm³"],
    ["in the SI form", "cmolc dm-3", "0,1", "0,1 cmolc dm-3"],
  ])("potassium %s gives the same KCl dose from the PDF and from the typed table", async (_n, unidade, noPdf, digitado) => {
    const kcl = PRODUTOS_PADRAO.filter((p) => p.id === "kcl");
    const pagina: PaginaFicticia = {
      titulo: "Ceres One",
      amostras: [{ numero: "1234/2024", talhao: "Talhão 3", identificacao: "Amostra 01-A", profundidade: "0-20" }],
      colunas: ["1234"],
      resultados: [{ rotulo: "K", unidade, valores: [noPdf] }],
    };
    const doPdf = await lerPdf(gerarLaudoPdf({ paginas: [pagina] }));
    const daTabela = laudoDaTabela([["Amostra 01 - A", "0-20", digitado]], { id: 0, profundidade: 1, k: 2 }).laudo;
    const doses = [doPdf, daTabela].map((laudo) => recomendarPorAmostra(laudo, kcl)[0].recomendacoes[0].dose);
    expect(doses).toEqual([39, 39]);
  });

  it("gives rows with integer positions from the top of the page", async () => {
    const texto = await extrairLinhasPdf(gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO, { titulo: "" }] }));
    expect(texto.paginas.map((p) => p.pagina)).toEqual([1, 2]);
    expect(texto.paginas[1].linhas).toEqual([]);
    const ys = texto.paginas[0].linhas.map((l) => l.y);
    expect(ys).toEqual([...ys].sort((a, b) => b - a));
    expect(texto.paginas[0].linhas[0]).toEqual({ y: 792, celulas: [{ x: 40, str: "Ceres One — Laudo de Análise de Solo" }] });
    const todas = texto.paginas[0].linhas.flatMap((l) => l.celulas);
    expect(todas.every((c) => Number.isInteger(c.x))).toBe(true);
  });

  it("reads results printed on a later page and keeps the last value per column", async () => {
    const { colunas, resultados, ...primeira } = PAGINA_EXEMPLO;
    const segunda: PaginaFicticia = { colunas, resultados };
    const terceira: PaginaFicticia = { colunas: ["1236"], resultados: [{ rotulo: "Zn", unidade: "mg/dm³", valores: ["1,7"] }, { rotulo: "V", unidade: "%", valores: ["70"] }] };
    const laudo = await lerPdf(gerarLaudoPdf({ paginas: [primeira, segunda, terceira] }));
    expect(laudo.amostras).toHaveLength(3);
    expect(laudo.amostras[0].parametros.vPercent).toBe(44.9);
    expect(laudo.amostras[2].parametros).toMatchObject({ vPercent: 70, zn: 1.7, pMehlich: 18 });
  });

  it("reads text in an embedded TTF, where a subscript label stays unread", async () => {
    const fonte = new Uint8Array(readFileSync("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const pagina: PaginaFicticia = {
      titulo: "CERES ONE · Relatório",
      cabecalho: [["Proprietário:", "Őrs Ñandú ₂"]],
      amostras: [{ numero: "98765/2025", talhao: "Gleba Ω", identificacao: "Amostra 9", profundidade: "0-20" }],
      colunas: ["98765"],
      resultados: [
        { rotulo: "pH CaCl₂", unidade: "-", valores: ["5,0"] },
        { rotulo: "pH água", unidade: "-", valores: ["5,6"] },
      ],
    };
    const laudo = await lerPdf(gerarLaudoPdf({ paginas: [pagina], fonteTtf: fonte }));
    expect(laudo.cabecalho).toEqual({ proprietario: "Őrs Ñandú ₂" });
    expect(laudo.amostras).toMatchObject([{ talhao: "Gleba Ω", id: "Amostra 9", parametros: { phAgua: 5.6 } }]);
    expect(laudo.amostras[0].parametros).not.toHaveProperty("phCaCl2");
  });
});

describe("files that are not a readable report", () => {
  it("rejects bytes that are not a PDF with a pt-BR message", async () => {
    const lixo = new TextEncoder().encode("isto não é um PDF ".repeat(50));
    await expect(extrairLinhasPdf(lixo)).rejects.toThrow(
      new ErroLeituraPdf("O arquivo não é um PDF válido ou está danificado."),
    );
    await expect(extrairLinhasPdf(new Uint8Array(0))).rejects.toBeInstanceOf(ErroLeituraPdf);
  });

  it("refuses a PDF past the page cap before reading its pages, quickly and in little memory; one at the cap is read", async () => {
    // The library's first load is not timed.
    await extrairLinhasPdf(paginasIguais(1));
    const custo = await medirCusto(() =>
      expect(extrairLinhasPdf(paginasIguais(5000))).rejects.toThrowError(new ErroLeituraPdf(mensagemPaginasDemais(5000))),
    );
    // Reading the 5,000 pages takes about 25 s and 230 MB more.
    expect(custo.ms).toBeLessThan(5000);
    expect(custo.mb).toBeLessThan(96);
    const lido = await extrairLinhasPdf(paginasIguais(LIMITE_PAGINAS_PDF));
    expect(lido.paginas).toHaveLength(LIMITE_PAGINAS_PDF);
    expect(lido.paginas[LIMITE_PAGINAS_PDF - 1].linhas).toHaveLength(100);
  }, 30000);

  it("rejects a truncated PDF", async () => {
    const bytes = gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] });
    await expect(extrairLinhasPdf(bytes.slice(0, 400))).rejects.toBeInstanceOf(ErroLeituraPdf);
  });

  it("rejects a password-protected PDF", async () => {
    const protegido = gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO], senha: "segredo" });
    const erro = await extrairLinhasPdf(protegido).catch((e: unknown) => e);
    expect(erro).toBeInstanceOf(ErroLeituraPdf);
    expect((erro as Error).message).toBe(
      "O PDF está protegido por senha. Remova a proteção e carregue o arquivo novamente.",
    );
    expect(((erro as Error).cause as Error).name).toBe("PasswordException");
  });

  it("throws LaudoNaoReconhecidoError for another laboratory's layout", async () => {
    const { amostras: _semAmostras, ...resto } = PAGINA_EXEMPLO;
    const pagina = { ...resto, titulo: "Laboratório Terra Fértil — Resultado" };
    const texto = await extrairLinhasPdf(gerarLaudoPdf({ paginas: [pagina] }));
    expect(() => lerLaudoPdf(texto)).toThrow(LaudoNaoReconhecidoError);
  });

  it("gives a report without samples when the layout is accepted but no sample row is found", async () => {
    const pagina: PaginaFicticia = { titulo: "Ceres One", cabecalho: [["Município:", "Jataí"]], colunas: ["1234"], resultados: [{ rotulo: "Ca", unidade: "", valores: ["2"] }] };
    expect(await lerPdf(gerarLaudoPdf({ paginas: [pagina] }))).toEqual({ cabecalho: { municipio: "Jataí" }, amostras: [] });
  });

  it("ends with a pt-BR error when the platform cannot start a worker", async () => {
    const recusa = new DOMException("Worker scripts are blocked", "SecurityError");
    vi.stubGlobal(
      "Worker",
      class {
        constructor() {
          throw recusa;
        }
      },
    );
    try {
      const erro = await extrairLinhasPdf(gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] })).catch((e: unknown) => e);
      expect(erro).toBeInstanceOf(ErroLeituraPdf);
      expect((erro as Error).message).toBe(
        "O leitor de PDF não pôde ser iniciado ou parou de funcionar. Recarregue a página.",
      );
      expect((erro as Error).cause).toBe(recusa);
    } finally {
      vi.unstubAllGlobals();
    }
    expect((await lerPdf(gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] }))).amostras).toHaveLength(3);
  });

  it("rejects content whose bytes are gone, without throwing at the call", async () => {
    const vazio = new ArrayBuffer(16);
    structuredClone(vazio, { transfer: [vazio] });
    const leitura = extrairLinhasPdf(vazio);
    await expect(leitura).rejects.toThrow(new ErroLeituraPdf("Não foi possível ler o PDF. O arquivo pode estar danificado."));
  });

  it("leaves the caller's bytes usable", async () => {
    const bytes = gerarLaudoPdf({ paginas: [PAGINA_EXEMPLO] });
    const tamanho = bytes.byteLength;
    await extrairLinhasPdf(bytes);
    await extrairLinhasPdf(bytes.buffer as ArrayBuffer);
    expect(bytes.byteLength).toBe(tamanho);
    expect(new TextDecoder().decode(bytes.subarray(0, 5))).toBe("%PDF-");
  });
});
