import { describe, expect, it } from "vitest";
import { CAMPOS_LAUDO, CHAVES_QUIMICAS, laudoDaTabela, lerNumeroTolerante, lerProfundidadeTexto } from "./laudo";

describe("CAMPOS_LAUDO", () => {
  const COLUNAS: [string, string, string[]][] = [
    ["id", "Identificação (chave da amostra)", ["id", "identificacao", "identificador", "amostra", "ponto", "nome", "rotulo", "label"]],
    ["talhao", "Talhão", ["talhao", "gleba", "campo", "field"]],
    ["profundidade", "Profundidade (cm)", ["profundidade", "prof", "camada", "depth"]],
    ["phCaCl2", "pH CaCl₂", ["ph cacl2", "ph", "phcacl2", "ph sal"]],
    ["phAgua", "pH em água", ["ph em agua", "ph agua", "ph h2o"]],
    ["pMehlich", "P (mg/dm³)", ["p mehlich", "p resina", "p", "fosforo", "pmehlich"]],
    ["k", "K (cmolc/dm³)", ["k", "potassio"]],
    ["ca", "Ca (cmolc/dm³)", ["ca", "calcio"]],
    ["mg", "Mg (cmolc/dm³)", ["mg", "magnesio"]],
    ["al", "Al (cmolc/dm³)", ["al", "aluminio"]],
    ["hAl", "H+Al (cmolc/dm³)", ["h al", "hal", "acidez potencial"]],
    ["sb", "SB — soma de bases", ["sb", "soma de bases", "soma bases"]],
    ["t", "CTC (T) a pH 7", ["ctc", "t", "ctc ph7", "capacidade de troca"]],
    ["vPercent", "V% (saturação por bases)", ["v", "sat bases", "saturacao por bases", "saturacao bases"]],
    ["mPercent", "m% (saturação por Al)", ["m", "sat al", "saturacao por aluminio", "saturacao aluminio"]],
    ["mo", "M.O. (%)", ["mo", "m o", "materia organica", "mos"]],
    ["s", "S — enxofre (mg/dm³)", ["s", "enxofre", "s so4"]],
    ["b", "B — boro (mg/dm³)", ["b", "boro"]],
    ["cu", "Cu (mg/dm³)", ["cu", "cobre"]],
    ["fe", "Fe (mg/dm³)", ["fe", "ferro"]],
    ["mn", "Mn (mg/dm³)", ["mn", "manganes"]],
    ["zn", "Zn (mg/dm³)", ["zn", "zinco"]],
    ["argilaPercent", "Argila (%)", ["argila", "clay"]],
  ];

  it("holds the columns in catalogue order, chemistry after the three identification columns", () => {
    expect(CAMPOS_LAUDO).toEqual(
      COLUNAS.map(([chave, rotulo, aliases], i) => ({
        chave,
        rotulo,
        grupo: i < 3 ? "identificacao" : "quimica",
        obrigatorio: chave === "id",
        aliases,
      })),
    );
    expect(CHAVES_QUIMICAS).toEqual(COLUNAS.slice(3).map(([chave]) => chave));
  });
});

describe("lerNumeroTolerante", () => {
  it.each<[unknown, number | undefined]>([
    ["5,2", 5.2],
    ["1.234,5", 1234.5],
    ["1,234.5", 1234.5],
    ["1.234", 1.234],
    ["1.234.567", 1234567],
    ["<0,1", 0.1],
    ["12 mg", 12],
    ["-3", -3],
    ["-", undefined],
    ["n.d.", undefined],
    ["", undefined],
    ["   ", undefined],
    ["1,234,5", undefined],
    ["5-6", undefined],
    [7.5, 7.5],
    [Number.NaN, undefined],
    [Number.POSITIVE_INFINITY, undefined],
    [null, undefined],
    [undefined, undefined],
    ["12 mg/dm3", undefined],
    ["5\u20136", undefined],
    ["\u22123", -3],
    ["\u2212 0,5", -0.5],
    ["0x10", undefined],
    ["1e3", undefined],
    ["1 234,5", undefined],
    ["ca. 3", 3],
    ["3-", undefined],
    ["--3", undefined],
    ["1,234.56", 1234.56],
    ["12 mg.", 12],
  ])("%j gives %j", (entrada, esperado) => {
    expect(lerNumeroTolerante(entrada)).toBe(esperado);
  });
});

describe("lerProfundidadeTexto", () => {
  it.each<[string | undefined, number, number]>([
    ["0-20", 0, 20],
    ["20–40 cm", 20, 40],
    ["40", 0, 40],
    ["superfície", 0, 20],
    ["", 0, 20],
    [undefined, 0, 20],
    ["10 a 20 a 30", 10, 20],
  ])("%j gives %i to %i cm", (texto, topoCm, baseCm) => {
    expect(lerProfundidadeTexto(texto)).toEqual({ topoCm, baseCm });
  });
});

describe("laudoDaTabela", () => {
  const colunas = { id: 0, talhao: 1, profundidade: 2, pMehlich: 3, vPercent: 4, argilaPercent: 5 };

  it("reads rows into samples with their numbers, depth and field", () => {
    const { laudo, avisos, erros } = laudoDaTabela(
      [
        ["A1", "Talhão 3", "0-20", "9,5", "48", "35"],
        [" A1 ", "", "20-40", "n.d.", "1.234,5", null],
        [101, null, "", "12", "", ""],
      ],
      colunas,
    );
    expect(erros).toEqual([]);
    expect(avisos).toEqual([]);
    expect(laudo).toEqual({
      cabecalho: {},
      amostras: [
        {
          id: "A1",
          talhao: "Talhão 3",
          profundidade: { topoCm: 0, baseCm: 20 },
          parametros: { pMehlich: 9.5, vPercent: 48, argilaPercent: 35 },
          temCoordenadas: false,
        },
        { id: "A1", profundidade: { topoCm: 20, baseCm: 40 }, parametros: { vPercent: 1234.5 }, temCoordenadas: false },
        { id: "101", profundidade: { topoCm: 0, baseCm: 20 }, parametros: { pMehlich: 12 }, temCoordenadas: false },
      ],
    });
  });

  it("orders the parameter keys by the column catalogue", () => {
    const { laudo } = laudoDaTabela([["X", "5", "4,8", "0,2"]], { id: 0, argilaPercent: 1, phCaCl2: 2, k: 3 });
    expect(Object.keys(laudo.amostras[0].parametros)).toEqual(["phCaCl2", "k", "argilaPercent"]);
    expect(CHAVES_QUIMICAS).toHaveLength(20);
  });

  it("never writes the text null for a null cell", () => {
    const { laudo } = laudoDaTabela([["P1", null, null]], { id: 0, talhao: 1, profundidade: 2 });
    expect(laudo.amostras[0]).not.toHaveProperty("talhao");
    expect(JSON.stringify(laudo)).not.toContain("null");
  });

  it("warns with the sheet line of a row without identification and skips blank rows", () => {
    const { laudo, avisos, erros } = laudoDaTabela(
      [["", "T1", "0-20", "3"], [null, "", "  "], [], ["B2", "", "0-20", "4"], [undefined, "x"]],
      colunas,
    );
    expect(avisos).toEqual(["Linha 2 ignorada: sem identificação.", "Linha 6 ignorada: sem identificação."]);
    expect(erros).toEqual([]);
    expect(laudo.amostras.map((a) => a.id)).toEqual(["B2"]);
  });

  it("assumes 0–20 cm once when the table has no depth column", () => {
    const { laudo, avisos } = laudoDaTabela(
      [["", "lixo"], ["A", "5"], ["B", "6"]],
      { id: 0, pMehlich: 1 },
    );
    expect(laudo.amostras.map((a) => a.profundidade)).toEqual([
      { topoCm: 0, baseCm: 20 },
      { topoCm: 0, baseCm: 20 },
    ]);
    expect(avisos).toEqual([
      "Linha 2 ignorada: sem identificação.",
      "Sem coluna de profundidade — assumido 0–20 cm em todas as amostras.",
    ]);
  });

  it("gives only the identification error when the id column is not chosen", () => {
    expect(laudoDaTabela([["A", "0-20", "5"]], { profundidade: 1, pMehlich: 2 })).toEqual({
      laudo: { cabecalho: {}, amostras: [] },
      avisos: [],
      erros: ["Indique qual coluna é a Identificação da amostra (a chave que casa com a zona)."],
    });
  });

  it("errs when no row has an identification", () => {
    const { laudo, avisos, erros } = laudoDaTabela([["", "5"], []], { id: 0, pMehlich: 1 });
    expect(laudo.amostras).toEqual([]);
    expect(avisos).toEqual(["Linha 2 ignorada: sem identificação."]);
    expect(erros).toEqual(["Nenhuma amostra válida encontrada (toda linha precisa de identificação)."]);
  });

  it("one rule per cell, with a warning for each value read with a caveat or left out; a cell without digits stays silent", () => {
    const { laudo, avisos } = laudoDaTabela(
      [
        ["A", "0-20", "5\u20136", "n.d.", "\u22120,3"],
        ["B", "0-20", "12 mg/dm3", "< 0,1", "2"],
        ["C", "0-20", "1e3", "39 mg/dm³", "0,5 cmolc/dm³"],
      ],
      { id: 0, profundidade: 1, pMehlich: 2, k: 3, al: 4 },
    );
    expect(laudo.amostras.map((a) => a.parametros)).toEqual([{}, { pMehlich: 12, k: 0.1, al: 2 }, { al: 0.5 }]);
    expect(avisos).toEqual([
      'Linha 2: "5\u20136" em P (mg/dm³) deixado de fora: não é um número.',
      'Linha 2: "\u22120,3" em Al (cmolc/dm³) deixado de fora: teores negativos não são aceitos.',
      'Linha 3: "< 0,1" em K (cmolc/dm³) lido como 0,1 (abaixo do limite de detecção).',
      'Linha 4: "1e3" em P (mg/dm³) deixado de fora: notação científica não é aceita; escreva o número por extenso.',
      'Linha 4: "39 mg/dm³" em K (cmolc/dm³) deixado de fora: a unidade "mg/dm³" não é a do parâmetro (cmolc/dm³) nem tem conversão exata para ela.',
    ]);
  });

  it("the units of the report's PDF rule: converted only where exact, else left out with a warning", () => {
    const { laudo, avisos } = laudoDaTabela(
      [
        ["A", "25 mmolc/dm³", "1,2 mmolc dm-3", "12 mg dm-3", "28 g/kg", "4,2 meq/100 cm³"],
        ["B", "2,1 mmolc/dm³", "< LQ", "< 1 mg/dm³", "2,8 g/dm³", "LD"],
      ],
      { id: 0, ca: 1, k: 2, pMehlich: 3, mo: 4, hAl: 5 },
    );
    expect(laudo.amostras.map((a) => a.parametros)).toEqual([
      { pMehlich: 12, k: 0.12, ca: 2.5, mo: 2.8, hAl: 4.2 },
      { pMehlich: 1, ca: 0.21 },
    ]);
    expect(avisos).toEqual([
      'Linha 3: "< 1 mg/dm³" em P (mg/dm³) lido como 1 (abaixo do limite de detecção).',
      'Linha 3: "< LQ" em K (cmolc/dm³) deixado de fora: abaixo do limite do laboratório, sem o valor do limite.',
      'Linha 3: "LD" em H+Al (cmolc/dm³) deixado de fora: abaixo do limite do laboratório, sem o valor do limite.',
      'Linha 3: "2,8 g/dm³" em M.O. (%) deixado de fora: a unidade "g/dm³" não é a do parâmetro (%) nem tem conversão exata para ela.',
      "Sem coluna de profundidade — assumido 0–20 cm em todas as amostras.",
    ]);
  });

  it("treats a column index past the row's end as an absent value", () => {
    const { laudo } = laudoDaTabela([["A", "0-20"]], { id: 0, profundidade: 1, pMehlich: 5 });
    expect(laudo.amostras[0].parametros).toEqual({});
  });
});
