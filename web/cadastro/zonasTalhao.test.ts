import { describe, expect, test } from "vitest";
import JSZip from "jszip";
import { areaGeometriaHa } from "../geo/area";
import { shapefilePoligonos } from "../geo/shapefile";
import type { Anel, GeometriaZona } from "../geo/tipos";
import { expandirArquivos } from "../geo/arquivosCompactados";
import { kmlDasZonas } from "./kmlTalhao";
import { MENSAGEM_SEM_ZONAS, enviarZonas, type ServicoEnvio } from "./zonasTalhao";

const arquivo = (nome: string, conteudo: string | Uint8Array) => new File([conteudo as BlobPart], nome);

const anel = (lon: number, lat: number, lado = 0.01): Anel => [
  [lon, lat],
  [lon + lado, lat],
  [lon + lado, lat + lado],
  [lon, lat + lado],
  [lon, lat],
];

const geojson = (...aneis: Anel[]) =>
  JSON.stringify({
    type: "FeatureCollection",
    features: aneis.map((a, i) => ({ type: "Feature", properties: { nome: `Z${i + 1}` }, geometry: { type: "Polygon", coordinates: [a] } })),
  });

/** Records every call; `falhar` makes the named call reject. */
function servico(falhar: Partial<Record<keyof ServicoEnvio, Error>> = {}) {
  const chamadas: { nome: keyof ServicoEnvio; dados: Record<string, unknown> }[] = [];
  const s: ServicoEnvio = {
    criarZoneamento: async (r) => {
      chamadas.push({ nome: "criarZoneamento", dados: r });
      if (falhar.criarZoneamento) throw falhar.criarZoneamento;
    },
    atualizarTalhao: async (r) => {
      chamadas.push({ nome: "atualizarTalhao", dados: r });
      if (falhar.atualizarTalhao) throw falhar.atualizarTalhao;
    },
  };
  return { s, chamadas };
}

describe("zone upload on the field page", () => {
  test("two polygons: a set of two zones, then their union as the field's outline with its geodesic area", async () => {
    const { s, chamadas } = servico();
    const r = await enviarZonas("t1", [arquivo("z.geojson", geojson(anel(-51, -23), anel(-50.99, -23)))], s, 2026);
    expect(r).toEqual({ avisos: [], falhaContorno: null });
    expect(chamadas.map((c) => c.nome)).toEqual(["criarZoneamento", "atualizarTalhao"]);
    expect(chamadas[0].dados).toMatchObject({ fieldId: "t1", nome: "Zonas 2026", origem: "UPLOAD", nZonas: 2 });
    const contorno = chamadas[1].dados.geojson as GeometriaZona;
    expect(contorno.type).toBe("Polygon");
    expect(chamadas[1].dados.areaHa).toBeCloseTo(areaGeometriaHa(contorno), 9);
    expect(chamadas[1].dados.areaHa).toBeCloseTo(chamadas[0].dados.areaHa as number, 1);
  });

  test("one polygon becomes the outline as it is", async () => {
    const { s, chamadas } = servico();
    await enviarZonas("t1", [arquivo("z.json", geojson(anel(-51, -23)))], s, 2026);
    expect(chamadas[1].dados.geojson).toEqual({ type: "Polygon", coordinates: [anel(-51, -23)] });
  });

  test("coordinates that cannot be WGS84 (UTM without .prj) are refused before anything is written", async () => {
    const utm = shapefilePoligonos([[[anel(500000, 7400000, 300)]]], "Dose", [1]);
    const { s, chamadas } = servico();
    await expect(
      enviarZonas("t1", [arquivo("z.shp", utm.shp), arquivo("z.dbf", utm.dbf), arquivo("z.shx", utm.shx)], s, 2026),
    ).rejects.toThrow(/não parecem estar em WGS84/);
    expect(chamadas).toEqual([]);
  });

  test("a file with points only saves nothing", async () => {
    const pontos = JSON.stringify({ type: "FeatureCollection", features: [{ type: "Feature", properties: {}, geometry: { type: "Point", coordinates: [-51, -23] } }] });
    const { s, chamadas } = servico();
    await expect(enviarZonas("t1", [arquivo("p.geojson", pontos)], s, 2026)).rejects.toThrow(MENSAGEM_SEM_ZONAS);
    expect(chamadas).toEqual([]);
  });

  test("a zone whose outline crosses itself is refused with its name before anything is written", async () => {
    const gravata: Anel = [[-50.99, -23], [-50.98, -22.99], [-50.98, -23], [-50.99, -22.99], [-50.99, -23]];
    const { s, chamadas } = servico();
    await expect(enviarZonas("t1", [arquivo("z.geojson", geojson(anel(-51, -23), gravata))], s, 2026)).rejects.toThrowError(
      new Error('A zona "Z2" tem o contorno cruzado sobre si mesmo; corrija-a no arquivo antes de importar.'),
    );
    expect(chamadas).toEqual([]);
  });

  test("import warnings come back to be shown; the zones are still saved", async () => {
    const misto = JSON.stringify({
      type: "FeatureCollection",
      features: [
        { type: "Feature", properties: {}, geometry: { type: "Polygon", coordinates: [anel(-51, -23)] } },
        { type: "Feature", properties: {}, geometry: { type: "LineString", coordinates: [[-51, -23], [-50, -22]] } },
      ],
    });
    const { s, chamadas } = servico();
    const r = await enviarZonas("t1", [arquivo("m.geojson", misto)], s, 2026);
    expect(r.avisos.map((a) => a.tipo)).toEqual(["geometria_ignorada"]);
    expect(chamadas[0].dados).toMatchObject({ nZonas: 1 });
  });

  test("a failed zone set saving stops there; a failed outline update is ignored", async () => {
    const recusa = servico({ criarZoneamento: new Error("Informe o nome") });
    await expect(enviarZonas("t1", [arquivo("z.geojson", geojson(anel(-51, -23)))], recusa.s, 2026)).rejects.toThrow("Informe o nome");
    expect(recusa.chamadas.map((c) => c.nome)).toEqual(["criarZoneamento"]);
    const contornoFalha = servico({ atualizarTalhao: new Error("rede") });
    await expect(enviarZonas("t1", [arquivo("z.geojson", geojson(anel(-51, -23)))], contornoFalha.s, 2026)).resolves.toEqual({
      avisos: [],
      falhaContorno: null,
    });
  });

  test("a zipped shapefile set and a KMZ are opened before reading", async () => {
    const conjunto = shapefilePoligonos([[[anel(-51, -23)]]], "Dose", [2]);
    const zip = new JSZip();
    zip.file("pasta/z.shp", conjunto.shp).file("pasta/z.dbf", conjunto.dbf).file("pasta/z.prj", conjunto.prj);
    zip.file("__MACOSX/pasta/._z.shp", "lixo").file("leia-me.txt", "x");
    const entradas = await expandirArquivos([arquivo("talhao.zip", await zip.generateAsync({ type: "uint8array" }))]);
    expect(entradas.map((e) => e.name).sort()).toEqual(["pasta/z.dbf", "pasta/z.prj", "pasta/z.shp"]);
    expect(new Uint8Array(await entradas.find((e) => e.name === "pasta/z.shp")!.arrayBuffer())).toEqual(conjunto.shp);

    const kmz = new JSZip();
    kmz.file("files/sobra.kml", "<kml/>").file("doc.kml", "<kml>doc</kml>");
    const [doc] = await expandirArquivos([arquivo("mapa.KMZ", await kmz.generateAsync({ type: "uint8array" }))]);
    expect([doc.name, await doc.text()]).toEqual(["doc.kml", "<kml>doc</kml>"]);
  });

  test.each([
    ["not a zip", new Uint8Array([1, 2, 3]), /Não foi possível abrir o arquivo compactado "x.zip"/],
    ["a zip without geometry", null, /não contém KML, GeoJSON nem shapefile/],
  ])("an archive that is %s is refused in pt-BR", async (_c, bytes, mensagem) => {
    const conteudo = bytes ?? (await new JSZip().file("a.txt", "x").generateAsync({ type: "uint8array" }));
    await expect(expandirArquivos([arquivo("x.zip", conteudo)])).rejects.toThrow(mensagem);
  });
});

describe("KML export of the zones tab", () => {
  const zonas = [
    { id: "a", nome: "Zona 7", geometry: { type: "Polygon" as const, coordinates: [anel(-51, -23)] }, propriedades: {} },
    { id: "b", nome: "Norte", geometry: { type: "Polygon" as const, coordinates: [anel(-50, -23)] }, propriedades: {} },
  ];

  test("named by the field, one point per zone with its number", () => {
    const { nomeArquivo, bytes } = kmlDasZonas(zonas, "Talhão 1");
    expect(nomeArquivo).toBe("Talh_o_1.kml");
    const kml = new TextDecoder().decode(bytes);
    expect(kml).toContain("<name>Talhão 1 — zonas</name>");
    expect([...kml.matchAll(/<Placemark><name>(\d+)<\/name><styleUrl>#ponto/g)].map((m) => m[1])).toEqual(["7", "2"]);
  });

  test("before the field's name is known the file is zonas.kml", () => {
    const { nomeArquivo, bytes } = kmlDasZonas(zonas, "");
    expect(nomeArquivo).toBe("zonas.kml");
    expect(new TextDecoder().decode(bytes)).toContain("<name>zonas — zonas</name>");
  });
});
