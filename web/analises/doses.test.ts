import { afterEach, describe, expect, it } from "vitest";
import JSZip from "jszip";
import type { Geometria, Zona } from "../geo/tipos";
import { exigirGdal, gravar, lerComGdal, pastaTemporaria } from "../geo/teste/gdal";
import { recomendarPorZona } from "../solo/motor";
import type { Laudo, Produto } from "../solo/tipos";
import { aplicarDosesNasZonas, aplicarOverrides, campoDosePadrao, camposDosProdutos, camposNumericos, nomeCampoDose } from "./doses";
import { alternarCampo, exportarDoses, zonasSemDose } from "./exportacao";

const quadrado = (x: number) => ({
  type: "Polygon" as const,
  coordinates: [[[x, -23], [x + 0.01, -23], [x + 0.01, -22.99], [x, -22.99], [x, -23]]],
});
const zona = (id: string, x: number, propriedades: Zona["propriedades"] = {}): Zona => ({ id, nome: `Zona ${id}`, geometry: quadrado(x), propriedades });
const geometria = (zonas: Zona[]): Geometria => ({ zonas, featureCollection: { type: "FeatureCollection", features: [] }, avisos: [] });

const fixa = (id: string, nome: string, dose: number, unidade = "kg/ha"): Produto => ({ id, nome, unidade, tipoFormula: "dose_fixa", params: { dose } });

// Two sampled zones and one without a sample.
const laudo: Laudo = {
  cabecalho: {},
  amostras: ["A", "B"].map((id) => ({ id, profundidade: { topoCm: 0, baseCm: 20 }, parametros: { vPercent: 40 }, temCoordenadas: false })),
};
const casamento = { pares: [{ zonaId: "1", identificacao: "A" }, { zonaId: "2", identificacao: "B" }] };
const zonas = [zona("1", -47, { area: "3,5" }), zona("2", -46.99), zona("3", -46.98)];

describe("dose properties of the products", () => {
  it("names a product's property by its name and unit and tells apart two with the same name and unit", () => {
    const campos = camposDosProdutos([fixa("a", "KCl", 1), fixa("b", "KCl", 2), fixa("c", "KCl", 3, "t/ha"), fixa("d", "KCl", 4)]);
    expect([...campos.values()]).toEqual(["KCl (kg/ha)", "KCl #2 (kg/ha)", "KCl (t/ha)", "KCl #3 (kg/ha)"]);
    expect(nomeCampoDose({ nome: "Calcário", unidade: "t/ha" })).toBe("Calcário (t/ha)");
  });

  it("lists numeric properties in pt-BR order and picks the first holding \"dose\"", () => {
    const z = [zona("1", 0, { Zeta: 1, nome: "x", área: "2,5" }), zona("2", 1, { "Dose P": 3, vazio: null })];
    expect(camposNumericos(z)).toEqual(["área", "Dose P", "Zeta"]);
    expect(campoDosePadrao(["área", "Dose P"])).toBe("Dose P");
    expect(campoDosePadrao(["área", "Zeta"])).toBe("área");
    expect(campoDosePadrao([])).toBeUndefined();
  });
});

describe("doses written into the zones", () => {
  const produtos = [fixa("kcl1", "KCl", 100), fixa("kcl2", "KCl", 50)];
  const porZona = recomendarPorZona(laudo, casamento, produtos);

  it("writes the typed override in place of the computed dose, and leaves an unpaired zone without dose", () => {
    const campos = camposDosProdutos(produtos);
    const final = aplicarDosesNasZonas(geometria(zonas), aplicarOverrides(porZona, { "2": { kcl2: 72.5 } }), campos);
    expect(final.zonas.map((z) => z.propriedades)).toEqual([
      { area: "3,5", "KCl (kg/ha)": 100, "KCl #2 (kg/ha)": 50 },
      { "KCl (kg/ha)": 100, "KCl #2 (kg/ha)": 72.5 },
      {},
    ]);
    expect(final.featureCollection.features.map((f) => f.properties)).toEqual(final.zonas.map((z) => z.propriedades));
    expect(final.featureCollection.features[2].geometry).toBe(zonas[2].geometry);
    // The stored zones are never changed.
    expect(zonas[1].propriedades).toEqual({});
  });

  it.each([
    ["a negative override", -1],
    ["a non-finite override", Infinity],
    ["an override stored as text", "80" as unknown as number],
  ])("ignores %s", (_caso, valor) => {
    const ajustadas = aplicarOverrides(porZona, { "1": { kcl1: valor } });
    expect(ajustadas["1"].recomendacoes[0].dose).toBe(100);
  });

  it("writes an override of a zone whose id is \"__proto__\" as its own entry, leaving the others and the input as they were", () => {
    const especial = recomendarPorZona(laudo, { pares: [{ zonaId: "__proto__", identificacao: "A" }, { zonaId: "b", identificacao: "B" }] }, produtos);
    const ajustadas = aplicarOverrides(especial, JSON.parse('{"__proto__": {"kcl1": 7}}') as Record<string, Record<string, number>>);
    expect(Object.keys(ajustadas)).toEqual(["__proto__", "b"]);
    expect(Object.getOwnPropertyDescriptor(ajustadas, "__proto__")?.value.recomendacoes.map((r: { dose: number }) => r.dose)).toEqual([7, 50]);
    expect(ajustadas.b).toBe(especial.b);
    expect(Object.getOwnPropertyDescriptor(especial, "__proto__")?.value.recomendacoes[0].dose).toBe(100);
  });
});

describe("export card", () => {
  it("moves a property checked again to the end of the selection", () => {
    let s = alternarCampo(["a", "b", "c"], "a", false);
    s = alternarCampo(s, "a", true);
    expect(s).toEqual(["b", "c", "a"]);
  });

  it("flags the zones that lack a dose in a chosen property", () => {
    const z = [zona("1", 0, { "P (kg/ha)": 1, "K (kg/ha)": 2 }), zona("2", 1, { "P (kg/ha)": 1 }), zona("3", 2)];
    expect(zonasSemDose(z, ["P (kg/ha)"]).map((x) => x.id)).toEqual(["3"]);
    expect(zonasSemDose(z, ["P (kg/ha)", "K (kg/ha)"]).map((x) => x.id)).toEqual(["2", "3"]);
  });

  describe("files read back by other programs", () => {
    let limpar = () => {};
    afterEach(() => limpar());
    const final = aplicarDosesNasZonas(
      geometria(zonas),
      aplicarOverrides(recomendarPorZona(laudo, casamento, [fixa("map", "MAP", 150)]), { "1": { map: 123.4 } }),
    ).zonas;

    it("the KMZ holds the override and \"sem dose\" for the unpaired zone, named after the field", async () => {
      const arquivo = await exportarDoses("kmz", final, ["MAP (kg/ha)"], "Talhão 3");
      expect(arquivo.nomeArquivo).toBe("talhao_3_mapas.kmz");
      const zip = await JSZip.loadAsync(arquivo.bytes);
      expect(Object.keys(zip.files)).toEqual(["doc.kml"]);
      const kml = await zip.file("doc.kml")!.async("string");
      const doses = [...kml.matchAll(/<Data name="dose"><value>([^<]*)<\/value>/g)].map((m) => m[1]);
      expect(doses).toEqual(["123.4", "150", "sem dose"]);
    });

    it("the zipped shapefile set, read by GDAL, holds the override and the rate 0 for the unpaired zone", async () => {
      exigirGdal();
      const pasta = pastaTemporaria();
      limpar = pasta.limpar;
      const arquivo = await exportarDoses("shapefile", final, ["MAP (kg/ha)"], "");
      expect(arquivo.nomeArquivo).toBe("talhao_shapefiles.zip");
      const caminho = gravar(pasta.dir, arquivo.nomeArquivo, arquivo.bytes);
      const feicoes = lerComGdal(`/vsizip/${caminho}/talhao_map_kg_ha/talhao_map_kg_ha.shp`);
      // A dBASE number has no empty value: a zone without dose is written with the rate 0.
      expect(feicoes.map((f) => Object.values(f.properties)[0])).toEqual([123.4, 150, 0]);
      expect(feicoes.every((f) => f.geometry?.type === "Polygon")).toBe(true);
    });
  });
});
