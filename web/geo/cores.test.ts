import { describe, expect, it } from "vitest";
import { corDaClasse, corNaPaleta, criarClassesCor, PALETA_DOSE_PADRAO } from "./cores";
import { leitorDoseCampo } from "./kml";
import { slugArquivo, slugRelatorio, slugSimples } from "./slug";
import type { Cor, Propriedades } from "./tipos";

const CINZA = { r: 160, g: 160, b: 160 };

describe("classes de cor", () => {
  const classes = criarClassesCor([0, 25, null, 50, 75, 100, NaN], PALETA_DOSE_PADRAO);

  it("0..100 em cinco classes iguais com as cinco paradas", () => {
    expect(classes.classes.map((c) => [c.min, c.max])).toEqual([[0, 20], [20, 40], [40, 60], [60, 80], [80, 100]]);
    expect(classes.classes.map((c) => c.cor)).toEqual(PALETA_DOSE_PADRAO);
    expect(classes.corSemDose).toEqual(CINZA);
  });

  it.each<[string, number | null, Cor]>([
    ["limite inferior de uma classe vai para a de cima", 20, PALETA_DOSE_PADRAO[1]],
    ["máximo fica na última", 100, PALETA_DOSE_PADRAO[4]],
    ["abaixo do mínimo: primeira", -5, PALETA_DOSE_PADRAO[0]],
    ["acima do máximo: última", 500, PALETA_DOSE_PADRAO[4]],
    ["meio da terceira", 50, PALETA_DOSE_PADRAO[2]],
    ["logo abaixo de 40", 39.999, PALETA_DOSE_PADRAO[1]],
    ["sem dose", null, CINZA],
    ["NaN", NaN, CINZA],
    ["infinito", Infinity, CINZA],
  ])("%s", (_n, valor, cor) => {
    expect(corDaClasse(classes, valor)).toEqual(cor);
  });

  it("doses todas iguais: uma classe com a cor do meio", () => {
    const c = criarClassesCor([3, 3, 3], PALETA_DOSE_PADRAO);
    expect(c.classes).toEqual([{ min: 3, max: 3, cor: { r: 253, g: 224, b: 71 } }]);
    expect(corDaClasse(c, 3)).toEqual({ r: 253, g: 224, b: 71 });
  });

  it("nenhuma dose finita: lista vazia e tudo cinza", () => {
    const c = criarClassesCor([null, NaN, Infinity], PALETA_DOSE_PADRAO);
    expect(c.classes).toEqual([]);
    expect(corDaClasse(c, 5)).toEqual(CINZA);
  });

  it("paleta de três paradas em cinco classes interpola arredondando metade para cima", () => {
    const paleta = [{ r: 0, g: 0, b: 0 }, { r: 101, g: 11, b: 255 }, { r: 201, g: 0, b: 0 }];
    const c = criarClassesCor([0, 10], paleta);
    expect(c.classes.map((k) => k.cor)).toEqual([
      paleta[0],
      { r: 51, g: 6, b: 128 },
      paleta[1],
      { r: 151, g: 6, b: 128 },
      paleta[2],
    ]);
  });

  it.each<[string, Cor[], number, Cor]>([
    ["paleta vazia é cinza", [], 0.3, CINZA],
    ["uma parada só", [{ r: 1, g: 2, b: 3 }], 0.9, { r: 1, g: 2, b: 3 }],
    ["t abaixo de 0 é a primeira", PALETA_DOSE_PADRAO, -2, PALETA_DOSE_PADRAO[0]],
    ["t acima de 1 é a última", PALETA_DOSE_PADRAO, 7, PALETA_DOSE_PADRAO[4]],
  ])("corNaPaleta: %s", (_n, paleta, t, cor) => {
    expect(corNaPaleta(paleta, t)).toEqual(cor);
  });

  it.each<[unknown, number | null]>([
    [undefined, null],
    ["", null],
    ["abc", null],
    ["2,5", 2.5],
    [4, 4],
  ])("leitorDoseCampo lê %j como %j", (valor, dose) => {
    const ler = leitorDoseCampo("Calcário (t/ha)");
    const propriedades: Propriedades = valor === undefined ? {} : { "Calcário (t/ha)": valor as string | number };
    expect(ler({ id: "z", geometry: { type: "Polygon", coordinates: [] }, propriedades })).toBe(dose);
  });
});

describe("nomes de arquivo", () => {
  it.each([
    ["Talhão Sul 2", "talhao_sul_2"],
    ["___", "talhao"],
    ["", "talhao"],
    ["../../etc/passwd", "etc_passwd"],
    ["a/b\\c", "a_b_c"],
    ["Calcário (t/ha)", "calcario_t_ha"],
    ["--Sede--", "--sede--"],
    ["Ação  &  Cia.", "acao_cia"],
  ])("slugArquivo(%j) = %j", (entrada, saida) => {
    expect(slugArquivo(entrada)).toBe(saida);
  });

  it.each([
    ["Talhão Sul", "Talh_o_Sul"],
    ["a  b", "a_b"],
    ["", ""],
    [" x ", "_x_"],
    ["Mapa.v2-final", "Mapa.v2-final"],
  ])("slugSimples(%j) = %j", (entrada, saida) => {
    expect(slugSimples(entrada)).toBe(saida);
  });

  it.each([
    ["Análise 2024/25", "Anlise_202425"],
    ["Évolução!", "voluo"],
    ["  a   b  ", "a_b"],
    ["x_y-z", "x_y-z"],
    ["çã", ""],
  ])("slugRelatorio(%j) = %j", (entrada, saida) => {
    expect(slugRelatorio(entrada)).toBe(saida);
  });
});
