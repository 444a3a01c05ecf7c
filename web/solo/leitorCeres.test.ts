import { describe, expect, it } from "vitest";
import { LEITORES_LAUDO, LaudoNaoReconhecidoError, lerLaudoPdf } from "./leitoresLaudo";
import { leitorCeresSafrar } from "./leitorCeres";
import type { CelulaTexto, TextoPdf } from "./textoPdf";

const linha = (y: number, ...celulas: [number, string][]) => ({
  y,
  celulas: celulas.map(([x, str]): CelulaTexto => ({ x, str })),
});
const texto = (...linhas: ReturnType<typeof linha>[][]): TextoPdf => ({
  paginas: linhas.map((l, i) => ({ pagina: i + 1, linhas: l })),
});

const AMOSTRA = linha(700, [40, "1234/2024"], [130, "Talhão"], [170, "3"], [230, " Amostra   01-A "], [380, "0-20"]);
const CABECALHO_RESULTADOS = linha(600, [40, "Determinação"], [130, "Unidade"], [300, "1234"], [400, "1235"]);

describe("leitorCeresSafrar: sample rows", () => {
  it("reads number, field, identification and depth", () => {
    const laudo = leitorCeresSafrar.ler(texto([linha(800, [40, "CERES ONE"]), AMOSTRA]));
    expect(laudo.amostras).toEqual([
      {
        id: "Amostra 01 - A",
        identificacao: "Amostra 01 - A",
        talhao: "Talhão 3",
        numeroSafrar: "1234/2024",
        profundidade: { topoCm: 0, baseCm: 20 },
        parametros: {},
        temCoordenadas: false,
      },
    ]);
  });

  it.each<[string, [number, string][], object | null]>([
    ["identification between number and depth", [[40, "1234/2024"], [100, "4321/2023"], [150, "P7"], [200, "Q8"], [300, "20 - 40"]], { id: "P7", talhao: "4321/2023", profundidade: { topoCm: 20, baseCm: 40 } }],
    ["identification after the depth", [[40, "123/2024"], [100, "Gleba"], [300, "0-20"], [380, "amostra x"]], { id: "amostra x", talhao: "Gleba 0-20" }],
    ["no depth cell", [[40, "1234/2024"], [100, "Amostra 1"], [300, "0-20 cm"]], null],
    ["a six-digit number", [[40, "123456/2024"], [100, "Amostra 1"], [300, "0-20"]], null],
    ["a two-digit number", [[40, "12/2024"], [100, "Amostra 1"], [300, "0-20"]], null],
    ["a four-digit depth", [[40, "1234/2024"], [100, "Amostra 1"], [300, "1000-20"]], null],
    ["a depth with blanks around the hyphen", [[40, "12345/2024"], [100, "Amostra 1"], [300, " 100 -  120 "]], { numeroSafrar: "12345/2024", profundidade: { topoCm: 100, baseCm: 120 } }],
    ["nothing between number and depth", [[40, "1234/2024"], [300, "0-20"], [380, "X"]], null],
  ])("%s", (_caso, celulas, esperado) => {
    const laudo = leitorCeresSafrar.ler(texto([linha(700, ...celulas)]));
    if (esperado === null) expect(laudo.amostras).toEqual([]);
    else expect(laudo.amostras[0]).toMatchObject(esperado);
  });
});

describe("leitorCeresSafrar: results table", () => {
  const ler = (...linhas: ReturnType<typeof linha>[]) =>
    leitorCeresSafrar.ler(texto([AMOSTRA, CABECALHO_RESULTADOS, ...linhas])).amostras[0].parametros;

  it("matches values to columns within 25 units, halfway going left", () => {
    expect(ler(linha(580, [40, "Ca"], [325, "1,5"]))).toEqual({ ca: 1.5 });
    expect(ler(linha(580, [40, "Ca"], [326, "1,5"]))).toEqual({});
    expect(ler(linha(580, [40, "Ca"], [275, "2"]))).toEqual({ ca: 2 });
    expect(ler(linha(580, [40, "Mg"], [350, "7"]))).toEqual({});
    const proximas = leitorCeresSafrar.ler(
      texto([
        AMOSTRA,
        { ...AMOSTRA, celulas: [{ x: 40, str: "1235/2024" }, { x: 230, str: "Amostra 2" }, { x: 380, str: "0-20" }] },
        linha(600, [40, "Determinação"], [300, "1234"], [340, "1235"]),
        linha(580, [40, "Mg"], [320, "7"], [341, "8"]),
      ]),
    );
    expect(proximas.amostras.map((a) => a.parametros)).toEqual([{ mg: 7 }, { mg: 8 }]);
  });

  it("takes only whole cells of 3 to 5 digits as sample columns", () => {
    // A wrongly taken header cell far left would move the label split and turn the unit into a value.
    const parametros = (cabecalho: [number, string][]) =>
      leitorCeresSafrar
        .ler(
          texto([
            { ...AMOSTRA, celulas: [{ x: 40, str: "123/2024" }, { x: 230, str: "Amostra 1" }, { x: 380, str: "0-20" }] },
            linha(600, [40, "Determinação"], ...cabecalho, [400, " 123 "]),
            linha(580, [40, "K"], [130, "cmolc/dm³"], [400, "0,2"]),
          ]),
        )
        .amostras.map((a) => a.parametros);
    expect(parametros([])).toEqual([{ k: 0.2 }]);
    expect(parametros([[100, "12"], [105, "123456"], [110, "1234/2024"], [115, "12a"]])).toEqual([{ k: 0.2 }]);
    expect(parametros([[100, "12345"]])).toEqual([{ extras: { k_mg_dm3: 0.2 } }]);
  });

  it("reads potassium by its unit and ratios under extras", () => {
    expect(ler(linha(580, [40, "K"], [130, "cmolc/dm³"], [300, "0,2"]))).toEqual({ k: 0.2 });
    expect(ler(linha(580, [40, "K"], [130, "mg/dm³"], [300, "78"]))).toEqual({ extras: { k_mg_dm3: 78 } });
    expect(
      ler(linha(580, [40, "Ca+Mg/K"], [300, "12,5"]), linha(570, [40, "K/CTC"], [130, "%"], [300, "3"])),
    ).toEqual({ extras: { ca_mg_k: 12.5, k_ctc: 3 } });
  });

  it("ignores unknown labels, value-only rows, M.O. with a final point and non-numbers", () => {
    expect(
      ler(
        linha(580, [40, "M.O."], [300, "3"]),
        linha(570, [300, "9"]),
        linha(560, [40, "Argila"], [300, "40"]),
        linha(550, [40, "P Mehlich"], [300, "n.d."]),
        linha(540, [40, "M.O"], [300, "2,5"]),
      ),
    ).toEqual({ mo: 2.5 });
  });

  it("reads values as the typed table does: below detection with a warning, with the row's unit, never exponents or negatives", () => {
    const avisos: string[] = [];
    const linhas = [
      linha(580, [40, "K"], [130, "cmolc/dm³"], [300, "< 0,1"]),
      linha(570, [40, "P Mehlich"], [130, "mg/dm³"], [300, "0,5 mg/dm³"]),
      linha(560, [40, "Zn"], [130, "mg/dm³"], [300, "1e3"]),
      linha(550, [40, "Ca"], [130, "cmolc/dm³"], [300, "-2"]),
      linha(540, [40, "Mg"], [130, "cmolc/dm³"], [300, "0,4 mmolc/dm³"]),
      linha(530, [40, "Al"], [130, "cmolc/dm³"], [300, "0,4 mg/dm³"]),
    ];
    expect(leitorCeresSafrar.ler(texto([AMOSTRA, CABECALHO_RESULTADOS, ...linhas]), avisos).amostras[0].parametros).toEqual({ k: 0.1, pMehlich: 0.5, mg: 0.04 });
    expect(avisos).toEqual([
      'Amostra 1234, K: "< 0,1" lido como 0,1 (abaixo do limite de detecção).',
      'Amostra 1234, Zn: "1e3" deixado de fora: notação científica não é aceita; escreva o número por extenso.',
      'Amostra 1234, Ca: "-2" deixado de fora: teores negativos não são aceitos.',
      'Amostra 1234, Al: "0,4 mg/dm³" deixado de fora: a unidade "mg/dm³" não é a do parâmetro (cmolc/dm³) nem tem conversão exata para ela.',
    ]);
  });

  it.each<[string, string, string, object, string[]]>([
    ["Ca", "mmolc/dm³", "25", { ca: 2.5 }, []],
    ["Ca", "mmolc dm-3", "2,1", { ca: 0.21 }, []],
    ["H+Al", "meq/100 cm³", "4,2", { hAl: 4.2 }, []],
    ["K", "mmolc/dm³", "1,2", { k: 0.12 }, []],
    ["K", "cmolc dm-3", "0,2", { k: 0.2 }, []],
    ["K", "cmol/dm³", "0,2", { k: 0.2 }, []],
    ["K", "mg dm-3", "47", { extras: { k_mg_dm3: 47 } }, []],
    ["K", "mmolc/dm³", "< 1", { k: 0.1 }, ['Amostra 1234, K: "< 1" lido como 0,1 (abaixo do limite de detecção).']],
    ["P Mehlich", "mg dm-3", "9,5", { pMehlich: 9.5 }, []],
    ["Ca", "-", "2", { ca: 2 }, []],
    ["M.O", "g/kg", "28", { mo: 2.8 }, []],
    ["M.O", "g/dm³", "28", {}, ['M.O: valores deixados de fora: a unidade "g/dm³" não é a do parâmetro (%) nem tem conversão exata para ela.']],
    ["M.O", "dag/kg", "2,8", { mo: 2.8 }, []],
    ["K", "ppm", "47", {}, ['K: valores deixados de fora: a unidade "ppm" não é a do parâmetro (cmolc/dm³) nem tem conversão exata para ela.']],
    ["Ca", "mg/dm³", "n.d.", {}, []],
    ["K", "cmolc/dm³", "< LQ", {}, ['Amostra 1234, K: "< LQ" deixado de fora: abaixo do limite do laboratório, sem o valor do limite.']],
    ["Zn", "mg/dm³", "LD", {}, ['Amostra 1234, Zn: "LD" deixado de fora: abaixo do limite do laboratório, sem o valor do limite.']],
  ])("a row of %s in %s reading %j: converted only where exact, else left out with a warning", (rotulo, unidade, valor, parametros, esperados) => {
    const avisos: string[] = [];
    const linhas = [AMOSTRA, CABECALHO_RESULTADOS, linha(580, [40, rotulo], [130, unidade], [300, valor], [400, valor])];
    const laudo = leitorCeresSafrar.ler(texto(linhas), avisos);
    expect(laudo.amostras[0].parametros).toEqual(parametros);
    // A row's unit is warned once, a cell's value once per sample column.
    expect(avisos).toEqual(esperados.flatMap((a) => (a.startsWith("Amostra") ? [a, a.replace("1234", "1235")] : [a])));
  });

  it.each([
    ["pH água", "phAgua", "-"], ["pH CaCl2", "phCaCl2", ""], ["P Mehlich", "pMehlich", "mg/dm³"], ["S", "s", "mg/dm³"],
    ["Ca", "ca", "cmolc/dm³"], ["Mg", "mg", "cmolc/dm³"], ["Al", "al", "cmolc/dm³"], ["H+Al", "hAl", "cmolc/dm³"],
    ["M.O", "mo", "%"], ["C.O", "co", "%"], ["B", "b", "mg/dm³"], ["Cu", "cu", "mg/dm³"], ["Fe", "fe", "mg/dm³"],
    ["Mn", "mn", "mg/dm³"], ["Zn", "zn", "mg/dm³"], ["SB", "sb", "cmolc/dm³"], ["T", "t", "cmolc/dm³"], ["V", "vPercent", "%"],
    ["m", "mPercent", "%"],
  ])("reads the row %s into %s", (rotulo, chave, unidade) => {
    expect(ler(linha(580, [40, rotulo], [130, unidade], [300, "1,25"]))).toEqual({ [chave]: 1.25 });
  });

  it.each([
    ["Ca/Mg", "ca_mg"], ["Ca/K", "ca_k"], ["Mg/K", "mg_k"], ["Ca+Mg/K", "ca_mg_k"], ["Ca/CTC", "ca_ctc"],
    ["Mg/CTC", "mg_ctc"], ["K/CTC", "k_ctc"],
  ])("keeps the ratio %s as extras.%s", (rotulo, chave) => {
    expect(ler(linha(580, [40, rotulo], [300, "4"]))).toEqual({ extras: { [chave]: 4 } });
  });

  it("reads a header row of any width", () => {
    const celulas = Array.from({ length: 200000 }, (_, i): CelulaTexto => ({ x: 300 + 100 * i, str: i ? "9999" : "1234" }));
    const cabecalho = { y: 600, celulas: [{ x: 40, str: "Determinação" }, ...celulas] };
    const laudo = leitorCeresSafrar.ler(texto([AMOSTRA, cabecalho, linha(580, [40, "Ca"], [300, "2"])]));
    expect(laudo.amostras[0].parametros).toEqual({ ca: 2 });
  });

  it("treats cells left of the first column minus 25 as labels", () => {
    expect(ler(linha(580, [40, "V"], [274, "9"]))).toEqual({});
    expect(ler(linha(580, [40, "V"], [276, "55"]))).toEqual({ vPercent: 55 });
  });

  it("reads results from the header row to the end of its page, later values winning across pages", () => {
    const laudo = leitorCeresSafrar.ler(
      texto(
        [AMOSTRA, linha(650, [40, "Ca"], [300, "9"]), CABECALHO_RESULTADOS, linha(580, [40, "Ca"], [300, "1"])],
        [linha(800, [40, "Ca"], [300, "7"])],
        [linha(800, [40, "Determinação"], [300, "1234"]), linha(780, [40, "Ca"], [300, "2"]), linha(770, [40, "Mg"], [305, "3"])],
      ),
    );
    expect(laudo.amostras[0].parametros).toEqual({ ca: 2, mg: 3 });
  });
});

describe("lerLaudoPdf", () => {
  it("picks the first accepting reader and otherwise throws", () => {
    const comAceite = texto([linha(800, [40, "Número safrar"])]);
    expect(lerLaudoPdf(comAceite)).toEqual({ cabecalho: {}, amostras: [] });
    const outro = { nome: "outro", aceita: () => true, ler: () => ({ cabecalho: { municipio: "X" }, amostras: [] }) };
    expect(lerLaudoPdf(comAceite, [outro, ...LEITORES_LAUDO]).cabecalho).toEqual({ municipio: "X" });
    const semAceite = texto([linha(800, [40, "Laboratório Qualquer"])], []);
    expect(() => lerLaudoPdf(semAceite)).toThrow(LaudoNaoReconhecidoError);
    try {
      lerLaudoPdf(semAceite);
    } catch (erro) {
      expect((erro as Error).name).toBe("LaudoNaoReconhecidoError");
      expect((erro as Error).message).toBe(
        "Layout de laudo não reconhecido. Nenhum leitor disponível conseguiu interpretar o PDF.",
      );
    }
    expect(() => lerLaudoPdf({ paginas: [] })).toThrow(LaudoNaoReconhecidoError);
  });
});
