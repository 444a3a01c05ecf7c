import { describe, expect, test } from "vitest";
import type { FeatureCollection } from "../geo/tipos";
import { kmlDoTalhao, SEM_ZONAS_PARA_EXPORTAR, type AcessoZonas } from "./kmlTalhao";

const quadrado = (x: number) => ({
  type: "Polygon",
  coordinates: [
    [
      [x, -12],
      [x + 0.01, -12],
      [x + 0.01, -12.01],
      [x, -12.01],
      [x, -12],
    ],
  ],
});

const colecao = (...zonas: { id?: string; props: Record<string, unknown> }[]): FeatureCollection =>
  ({
    type: "FeatureCollection",
    features: zonas.map((z, i) => ({ type: "Feature", ...(z.id ? { id: z.id } : {}), properties: z.props, geometry: quadrado(-55 + i * 0.02) })),
  }) as FeatureCollection;

function acesso(conjuntos: { id: string; geojson: unknown }[]): AcessoZonas & { pedidos: string[] } {
  const pedidos: string[] = [];
  return {
    pedidos,
    listar: async (fieldId) => {
      pedidos.push("list " + fieldId);
      return conjuntos.map(({ id }) => ({ id }));
    },
    obter: async (id) => {
      pedidos.push("get " + id);
      return { geojson: conjuntos.find((c) => c.id === id)?.geojson };
    },
  };
}

const texto = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
const pontos = (kml: string) => [...kml.matchAll(/<Placemark><name>([^<]*)<\/name><styleUrl>#ponto/g)].map((m) => m[1]);

describe("KML of a field's current zones", () => {
  test("uses the first zone set, names the points by zone number and the file by the field's name", async () => {
    const z = acesso([
      {
        id: "atual",
        geojson: colecao(
          { props: { numero: "3", nome: "Alta" } },
          { props: { nome: "Zona 12" } },
          { id: "sem-digitos", props: { nome: "Baixada" } },
        ),
      },
      { id: "antigo", geojson: colecao({ props: { nome: "Zona 1" } }) },
    ]);
    const arquivo = await kmlDoTalhao({ id: "t1", nome: "Talhão 3/A" }, z);
    expect(arquivo.nomeArquivo).toBe("Talh_o_3_A.kml");
    expect(z.pedidos).toEqual(["list t1", "get atual"]);
    const kml = texto(arquivo.bytes);
    expect(pontos(kml)).toEqual(["3", "12", "3"]);
    expect(kml).toContain("<name>Talhão 3/A — zonas</name>");
  });

  test("every point lies inside its zone's square", async () => {
    const arquivo = await kmlDoTalhao({ id: "t", nome: "T" }, acesso([{ id: "z", geojson: colecao({ props: {} }, { props: {} }) }]));
    const coords = [...texto(arquivo.bytes).matchAll(/<Point><coordinates>([^<]*)</g)].map((m) => m[1].split(",").map(Number));
    coords.forEach(([lon, lat], i) => {
      const x = -55 + i * 0.02;
      expect(lon).toBeGreaterThan(x);
      expect(lon).toBeLessThan(x + 0.01);
      expect(lat).toBeGreaterThan(-12.01);
      expect(lat).toBeLessThan(-12);
    });
  });

  test.each([
    ["no zone set", []],
    ["a zone set without zones", [{ id: "z", geojson: colecao() }]],
    ["a zone set whose document is not a collection", [{ id: "z", geojson: { type: "Polygon" } }]],
  ])("%s is refused with the no-zones message", async (_caso, conjuntos) => {
    await expect(kmlDoTalhao({ id: "t", nome: "T" }, acesso(conjuntos))).rejects.toThrow(SEM_ZONAS_PARA_EXPORTAR);
  });
});
