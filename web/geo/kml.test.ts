import { JSDOM } from "jsdom";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { PALETA_DOSE_PADRAO } from "./cores";
import { corKml, escaparXml, kmlMapasDose, kmlZonas, leitorDoseCampo } from "./kml";
import { exportarKmzDoses } from "./kmz";
import {
  exigirGdal,
  dentroDoZip,
  gravar,
  lerComGdal,
  listarZip,
  mesmaGeometria,
  pastaTemporaria,
  poligonosDe,
  resumoGdal,
} from "./teste/gdal";
import type { Anel, CamadaDose, Zona } from "./tipos";

const leitorXml = new new JSDOM("").window.DOMParser();
const quadrado = (x: number, y: number, l: number): Anel => [[x, y], [x + l, y], [x + l, y + l], [x, y + l], [x, y]];

const CALCARIO = "Calcário (t/ha)";
const GESSO = "Gesso (kg/ha)";
const zonas: Zona[] = [
  {
    id: "z1",
    nome: 'Talhão <1> & "Sede" \'A\'',
    geometry: { type: "Polygon", coordinates: [quadrado(-47, -23.5, 0.01), quadrado(-46.996, -23.496, 0.002).reverse()] },
    propriedades: { [CALCARIO]: 2.5, [GESSO]: 100 },
  },
  {
    id: "z2",
    geometry: { type: "MultiPolygon", coordinates: [[quadrado(-46.98, -23.5, 0.005)], [quadrado(-46.96, -23.5, 0.005)]] },
    propriedades: { [CALCARIO]: "3,125" },
  },
  {
    id: "z3",
    nome: "Sem dose",
    geometry: { type: "Polygon", coordinates: [quadrado(-46.94, -23.5, 0.003)] },
    propriedades: {},
  },
];
const camadas = (...rotulos: string[]): CamadaDose[] => rotulos.map((rotulo) => ({ rotulo, leitorDose: leitorDoseCampo(rotulo) }));

function analisar(kml: string): Document {
  const doc = leitorXml.parseFromString(kml, "text/xml");
  expect(doc.getElementsByTagName("parsererror")).toHaveLength(0);
  return doc;
}
const filhos = (el: Element) => Array.from(el.children).map((c) => c.tagName);
const texto = (el: Element | Document, tag: string) => Array.from(el.getElementsByTagName(tag)).map((e) => e.textContent);

describe("pedaços de texto", () => {
  it.each([
    ['a & b < c > "d" \'e\'', "a &amp; b &lt; c &gt; &quot;d&quot; &apos;e&apos;"],
    ["&amp;", "&amp;amp;"],
    ["x\u0000y\u0008z\u000bw\u001f!\ufffe", "xyzw!"],
    ["tab\tnova\nlinha\rfim", "tab\tnova\nlinha\rfim"],
  ])("escaparXml(%j)", (entrada, saida) => {
    expect(escaparXml(entrada)).toBe(saida);
  });

  it.each([
    [{ r: 134, g: 239, b: 172 }, 180, "b4acef86"],
    [{ r: 0, g: 0, b: 0 }, 255, "ff000000"],
    [{ r: 300, g: -4, b: 15.6 }, 0, "001000ff"],
    [{ r: NaN, g: 1, b: 2 }, 999, "ff020100"],
  ])("corKml(%j, %d) = %s", (cor, alfa, esperado) => {
    expect(corKml(cor, alfa)).toBe(esperado);
  });
});

describe("kmlZonas", () => {
  it("nome do documento escapado; sem pontos as zonas ficam direto no Document", () => {
    const { kml } = kmlZonas(zonas, { talhao: "Sede & Cia" });
    expect(kml).not.toMatch(/\n/);
    expect(kml.startsWith('<?xml version="1.0" encoding="UTF-8"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document><name>Sede &amp; Cia — zonas</name>')).toBe(true);
    const doc = analisar(kml).getElementsByTagName("Document")[0];
    expect(filhos(doc)).toEqual(["name", "Style", "Placemark", "Placemark", "Placemark"]);
    expect(texto(doc, "name").slice(1)).toEqual([zonas[0].nome, "z2", "Sem dose"]);
    expect(doc.getElementsByTagName("innerBoundaryIs")).toHaveLength(1);
    expect(doc.getElementsByTagName("MultiGeometry")).toHaveLength(1);
    expect(doc.getElementsByTagName("MultiGeometry")[0].getElementsByTagName("Polygon")).toHaveLength(2);
  });

  it("com pontos: pastas Perímetros e Pontos de coleta; sem talhão o nome é Zonas", () => {
    const { kml } = kmlZonas(zonas, {}, [{ nome: "P&1", lon: -46.995, lat: -23.495 }]);
    const doc = analisar(kml).getElementsByTagName("Document")[0];
    expect(filhos(doc)).toEqual(["name", "Style", "Style", "Folder", "Folder"]);
    expect(texto(doc, "name")[0]).toBe("Zonas");
    const [perimetros, pontos] = Array.from(doc.getElementsByTagName("Folder"));
    expect(texto(perimetros, "name")[0]).toBe("Perímetros");
    expect(perimetros.getElementsByTagName("Placemark")).toHaveLength(3);
    expect(texto(pontos, "name")).toEqual(["Pontos de coleta", "P&1"]);
    expect(texto(pontos, "coordinates")).toEqual(["-46.995,-23.495,0"]);
    expect(texto(doc, "href")[0]).toMatch(/^https?:\/\/[^/]+\/mapfiles\/kml\/shapes\/placemark_circle\.png$/);
  });

  it("coordenadas que não são números finitos saem como 0, nunca como texto", () => {
    const ruim: Zona = {
      id: "r",
      geometry: { type: "Polygon", coordinates: [[[NaN, 1], [Infinity, 2], [3, -Infinity], [4] as number[], [NaN, 1]]] },
      propriedades: {},
    };
    const { kml } = kmlZonas([ruim], {}, [{ nome: "p", lon: NaN, lat: 5 }]);
    analisar(kml);
    expect(texto(analisar(kml), "coordinates")).toEqual(["0,1,0 0,2,0 3,0,0 4,0,0 0,1,0", "0,5,0"]);
  });

  it("texto hostil não quebra nem injeta no documento", () => {
    const nome = "</name></Placemark><Placemark><name>x\u0001]]>";
    const { kml } = kmlZonas([{ ...zonas[2], nome }], { talhao: "\u0000<kml>" });
    const doc = analisar(kml);
    expect(doc.getElementsByTagName("Placemark")).toHaveLength(1);
    expect(texto(doc, "name")).toEqual(["<kml> — zonas", "</name></Placemark><Placemark><name>x]]>"]);
  });
});

describe("kmlMapasDose", () => {
  it("três camadas: pastas com visibilidade 1, 0, 0, estilos por camada e zona, cinza para sem dose", () => {
    const { kml } = kmlMapasDose(zonas, camadas(CALCARIO, GESSO, "Vazio"), { talhao: "Fazenda" });
    const doc = analisar(kml).getElementsByTagName("Document")[0];
    expect(filhos(doc)).toEqual(["name", "Style", "styleUrl", "Folder", "Folder", "Folder"]);
    expect(texto(doc, "name")[0]).toBe("Fazenda — Mapas");
    expect(texto(doc, "listItemType")).toEqual(["radioFolder"]);
    const pastas = Array.from(doc.getElementsByTagName("Folder"));
    expect(pastas.map((p) => texto(p, "visibility")[0])).toEqual(["1", "0", "0"]);
    expect(pastas.map((p) => filhos(p).join(","))).toEqual(
      Array(3).fill("name,visibility,Style,Style,Style,Placemark,Placemark,Placemark"),
    );
    const ids = Array.from(doc.getElementsByTagName("Style")).map((s) => s.getAttribute("id"));
    expect(ids).toEqual(["radio", "c0-0", "c0-1", "c0-2", "c1-0", "c1-1", "c1-2", "c2-0", "c2-1", "c2-2"]);
    const [cal] = pastas;
    expect(texto(cal, "description")).toEqual([`${CALCARIO}: 2.5`, `${CALCARIO}: 3.125`, `${CALCARIO}: sem dose`]);
    expect(texto(cal, "styleUrl")).toEqual(["#c0-0", "#c0-1", "#c0-2"]);
    // 2.5 is the lowest dose (first stop), 3.125 the highest (last stop), z3 has none.
    const cores = texto(cal, "PolyStyle").map((t) => t?.slice(0, 8));
    expect(cores).toEqual([corKml(PALETA_DOSE_PADRAO[0], 180), corKml(PALETA_DOSE_PADRAO[4], 180), "b4a0a0a0"]);
    expect(cores[0]).toBe("b4acef86");
    const dados = Array.from(cal.getElementsByTagName("Data")).map((d) => [d.getAttribute("name"), d.textContent]);
    expect(dados.slice(0, 2)).toEqual([["insumo", CALCARIO], ["dose", "2.5"]]);
    const [, gesso] = pastas;
    expect(texto(gesso, "PolyStyle").map((t) => t?.slice(0, 8))).toEqual(["b447e0fd", "b4a0a0a0", "b4a0a0a0"]);
  });

  it("dose não finita de um leitor qualquer vira sem dose", () => {
    const { kml } = kmlMapasDose([zonas[2]], [{ rotulo: "R", leitorDose: () => NaN }]);
    expect(texto(analisar(kml), "description")).toEqual(["R: sem dose"]);
    expect(kml).not.toMatch(/NaN/);
  });
});

describe("arquivos lidos pelo GDAL", () => {
  let pasta: ReturnType<typeof pastaTemporaria>;
  beforeAll(() => {
    pasta = pastaTemporaria();
  });
  // Every test that needs GDAL fails (never skips) when its tools are missing.
  beforeEach(exigirGdal);
  afterAll(() => pasta?.limpar());

  it("KML de zonas com pontos: nomes, geometrias e WGS84", () => {
    const caminho = gravar(pasta.dir, "zonas.kml", kmlZonas(zonas, { talhao: "T" }, [{ nome: "Ponto 1", lon: -46.995, lat: -23.495 }]).kml);
    expect(resumoGdal(caminho)).toMatch(/ID\["EPSG",4326\]/);
    const perimetros = lerComGdal(caminho, "Perímetros");
    expect(perimetros.map((f) => f.properties.Name)).toEqual([zonas[0].nome, "z2", "Sem dose"]);
    perimetros.forEach((f, i) => expect(mesmaGeometria(poligonosDe(f.geometry), poligonosDe(zonas[i].geometry))).toBe(true));
    const pontos = lerComGdal(caminho, "Pontos de coleta");
    expect(pontos.map((f) => [f.properties.Name, (f.geometry?.coordinates as number[]).slice(0, 2)])).toEqual([["Ponto 1", [-46.995, -23.495]]]);
  });

  it("KMZ: uma entrada doc.kml; cada camada com doses, insumo e geometrias", async () => {
    const arquivo = await exportarKmzDoses(zonas, camadas(CALCARIO, GESSO), { talhao: "Talhão Sul 2" });
    expect(arquivo.nomeArquivo).toBe("talhao_sul_2_mapas.kmz");
    const kmz = gravar(pasta.dir, arquivo.nomeArquivo, arquivo.bytes);
    expect(listarZip(kmz)).toEqual(["doc.kml"]);
    for (const fonte of [kmz, dentroDoZip(kmz, "doc.kml")]) {
      expect(resumoGdal(fonte)).toMatch(/ID\["EPSG",4326\]/);
      const cal = lerComGdal(fonte, CALCARIO);
      expect(cal.map((f) => [f.properties.Name, f.properties.insumo, f.properties.dose, f.properties.description])).toEqual([
        [zonas[0].nome, CALCARIO, "2.5", `${CALCARIO}: 2.5`],
        ["z2", CALCARIO, "3.125", `${CALCARIO}: 3.125`],
        ["Sem dose", CALCARIO, "sem dose", `${CALCARIO}: sem dose`],
      ]);
      cal.forEach((f, i) => expect(mesmaGeometria(poligonosDe(f.geometry), poligonosDe(zonas[i].geometry))).toBe(true));
      expect(lerComGdal(fonte, GESSO).map((f) => f.properties.dose)).toEqual(["100", "sem dose", "sem dose"]);
    }
  });

  it("KMZ sem talhão chama-se talhao_mapas.kmz", async () => {
    expect((await exportarKmzDoses([], [])).nomeArquivo).toBe("talhao_mapas.kmz");
  });
});
