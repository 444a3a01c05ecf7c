// @vitest-environment jsdom
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { expandirArquivos } from "./arquivosCompactados";
import { ERRO_INESPERADO, carregarImportadores, lerArquivoGeo, lerPontosColeta, type ArquivoEscolhido } from "./leitores";
import { shapefilePoligonos, shapefilePontos, type ConjuntoShapefile } from "./shapefile";
import { medirCusto } from "./teste/custo";
import { kmlDePlacemarks } from "./teste/kmlAmostras";

const arquivo = (name: string, conteudo: string | Uint8Array): ArquivoEscolhido => ({
  name,
  text: async () => (typeof conteudo === "string" ? conteudo : new TextDecoder().decode(conteudo)),
  arrayBuffer: async () => {
    const b = typeof conteudo === "string" ? new TextEncoder().encode(conteudo) : conteudo;
    return b.buffer.slice(b.byteOffset, b.byteOffset + b.byteLength) as ArrayBuffer;
  },
});

const quadrado = (x: number, y: number) => [[[x, y], [x + 0.01, y], [x + 0.01, y + 0.01], [x, y + 0.01], [x, y]]];
const geojson = (nome: string) =>
  JSON.stringify({ type: "FeatureCollection", features: [{ type: "Feature", properties: { nome }, geometry: { type: "Polygon", coordinates: quadrado(-47, -23) } }] });
const geojsonPontos = (nome: string) =>
  JSON.stringify({ type: "FeatureCollection", features: [{ type: "Feature", properties: { nome }, geometry: { type: "Point", coordinates: [-47, -23] } }] });
const geojsonLinha = (nome: string) =>
  JSON.stringify({ type: "Feature", properties: { nome }, geometry: { type: "LineString", coordinates: quadrado(-47, -23)[0] } });
const kml = (nome: string) =>
  `<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>${nome}</name><Polygon><outerBoundaryIs><LinearRing><coordinates>-47,-23 -46.99,-23 -46.99,-22.99 -47,-23</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>`;
const kmlPontos = (nome: string) =>
  `<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>${nome}</name><Point><coordinates>-47,-23</coordinates></Point></Placemark></Document></kml>`;

describe("lerArquivoGeo", () => {
  it.each([
    ["a KML of points beside a GeoJSON of polygons: the GeoJSON", [arquivo("p.kml", kmlPontos("P")), arquivo("a.geojson", geojson("G"))], "G"],
    ["a .json file alone", [arquivo("a.json", geojson("J"))], "J"],
    ["a file of lines alone is read", [arquivo("a.geojson", geojsonLinha("L"))], "L"],
    [".shx and .cpg are ignored", [arquivo("a.cpg", "UTF-8"), arquivo("a.shx", "x"), arquivo("a.geojson", geojson("G"))], "G"],
    ["of two GeoJSON files, the one with polygons, in either order", [arquivo("a.geojson", geojson("G")), arquivo("b.geojson", geojsonPontos("P"))], "G"],
    ["the same the other way round", [arquivo("b.geojson", geojsonPontos("P")), arquivo("a.json", geojson("J"))], "J"],
    ["a .json that is not GeoJSON beside one that is", [arquivo("metadados.json", '{"autor":"x"}'), arquivo("z.geojson", geojson("G"))], "G"],
    ["a .geojson that is not JSON beside one that is", [arquivo("z.geojson", geojson("G")), arquivo("quebrado.geojson", "{")], "G"],
  ])("%s", async (_n, arquivos, nome) => {
    const { zonas } = await lerArquivoGeo(arquivos);
    expect(zonas.map((z) => z.nome)).toEqual([nome]);
  });

  it.each([
    ["GeoJSON files", [arquivo("p.geojson", geojsonPontos("P")), arquivo("z.geojson", geojson("G"))], "nome"],
    ["a KML of points beside a KML of polygons", [arquivo("z.kml", kml("G")), arquivo("p.kml", kmlPontos("P"))], "name"],
  ])("for points, the file with points: %s", async (_n, arquivos, campo) => {
    const { pontos } = await lerPontosColeta(arquivos);
    expect(pontos.map((p) => p.propriedades[campo])).toEqual(["P"]);
  });

  it.each([
    [[arquivo("a.geojson", geojson("1")), arquivo("b.geojson", geojson("2"))], 'Há mais de um arquivo com polígonos ("a.geojson", "b.geojson"); envie só o que quer importar.'],
    [[arquivo("a.geojson", geojson("G")), arquivo("Z.KML", kml("K"))], 'Há mais de um arquivo com polígonos ("a.geojson", "Z.KML"); envie só o que quer importar.'],
    [[arquivo("a.json", geojson("J")), arquivo("b.geojson", geojson("G")), arquivo("c.geojson", geojsonPontos("P"))], 'Há mais de um arquivo com polígonos ("a.json", "b.geojson"); envie só o que quer importar.'],
    [[arquivo("a.geojson", geojsonLinha("1")), arquivo("b.json", "[]")], 'Nenhum dos arquivos escolhidos ("a.geojson", "b.json") tem polígonos.'],
    [[arquivo("a.shp", new Uint8Array(100))], "Shapefile incompleto: selecione também o arquivo .dbf (e o .prj, se houver) junto com o .shp."],
    [[arquivo("a.dbf", "x"), arquivo("semextensao", "x"), arquivo("a.txt", "x")], "Formato não reconhecido. Selecione um .kml, um .geojson, ou os arquivos do shapefile (.shp + .dbf + .prj)."],
    [[], "Formato não reconhecido. Selecione um .kml, um .geojson, ou os arquivos do shapefile (.shp + .dbf + .prj)."],
  ])("refuses %#", async (arquivos, mensagem) => {
    await expect(lerArquivoGeo(arquivos)).rejects.toThrow(mensagem);
  });

  it("an importer's own error passes through unchanged", async () => {
    await expect(lerArquivoGeo([arquivo("a.geojson", "{")])).rejects.toThrow("O arquivo GeoJSON não é um JSON válido.");
  });

  it("any other fault (a file the web view cannot read) comes in pt-BR, the fault kept as its cause", async () => {
    const falha = new DOMException("The I/O read operation failed.", "NotReadableError");
    const ilegivel: ArquivoEscolhido = { ...arquivo("z.geojson", ""), text: () => Promise.reject(falha), arrayBuffer: () => Promise.reject(falha) };
    const erro = await lerArquivoGeo([ilegivel]).catch((e: unknown) => e);
    expect(erro).toEqual(new Error(ERRO_INESPERADO));
    expect((erro as Error).cause).toBe(falha);
  });
});

describe("lerPontosColeta", () => {
  it("keeps the points and lists their attributes without KML style keys, in pt-BR order", async () => {
    const colecao = {
      type: "FeatureCollection",
      features: [
        { type: "Feature", properties: { Ótimo: 1, amostra: "A1", "marker-color": "#f00" }, geometry: { type: "Point", coordinates: [-47, -23] } },
        { type: "Feature", properties: { zona: 2, styleUrl: "#s" }, geometry: { type: "MultiPoint", coordinates: [[-47.1, -23], [-47.2, -23]] } },
        { type: "Feature", properties: { area: 9 }, geometry: { type: "Polygon", coordinates: quadrado(-47, -23) } },
      ],
    };
    const { pontos, campos } = await lerPontosColeta([arquivo("p.geojson", JSON.stringify(colecao))]);
    expect(pontos.map((p) => p.coord)).toEqual([[-47, -23], [-47.1, -23], [-47.2, -23]]);
    expect(campos).toEqual(["amostra", "Ótimo", "zona"]);
  });
});

describe("lerArquivoGeo: geometria das zonas de um arquivo", () => {
  const feicao = (nome: string, anel: number[][]) => ({ type: "Feature", properties: { nome }, geometry: { type: "Polygon", coordinates: [anel] } });
  const colecao = (...features: object[]) => arquivo("z.geojson", JSON.stringify({ type: "FeatureCollection", features }));
  const gravata = [[-47, -23], [-46.99, -22.99], [-46.99, -23], [-47, -22.99], [-47, -23]];

  it("uma zona que se cruza é recusada com o nome dela, antes de qualquer zona ser devolvida", async () => {
    await expect(lerArquivoGeo([colecao(feicao("Sede", quadrado(-47, -23)[0]), feicao("Talhão 3", gravata))])).rejects.toThrow(
      'A zona "Talhão 3" tem o contorno cruzado sobre si mesmo; corrija-a no arquivo antes de importar.',
    );
  });

  // The zone's name as the other refusals give it: its name, else its id, else its provisional name.
  it.each([
    ["coordenadas nulas", '{"type":"Feature","properties":{"nome":"Sede"},"geometry":{"type":"Polygon","coordinates":null}}', "Sede"],
    ["uma posição com latitude nula, zona só com id", '{"type":"Feature","id":"Z7","properties":{},"geometry":{"type":"Polygon","coordinates":[[[-47,-23],[-46.99,null],[-46.99,-22.99],[-47,-23]]]}}', "Z7"],
    ["uma coordenada em texto num MultiPolygon sem nome", '{"type":"Feature","properties":null,"geometry":{"type":"MultiPolygon","coordinates":[[[[-47,-23],["-46.99",-23],[-46.99,-22.99],[-47,-23]]]]}}', "Zona 2"],
    ["uma linha com uma posição nula", '{"type":"Feature","properties":{"NAME":"Curva"},"geometry":{"type":"LineString","coordinates":[[-47,-23],null,[-46.99,-22.99]]}}', "Curva"],
  ])("uma zona com %s: o arquivo é recusado com o nome dela", async (_n, feicaoRuim, nome) => {
    const texto = `{"type":"FeatureCollection","features":[${JSON.stringify(feicao("Boa", quadrado(-47.1, -23)[0]))},${feicaoRuim}]}`;
    await expect(lerArquivoGeo([arquivo("z.geojson", texto)])).rejects.toThrowError(
      new Error(`A zona "${nome}" tem coordenadas ausentes ou inválidas (não numéricas ou infinitas); corrija-a no arquivo antes de importar.`),
    );
  });

  it("uma zona sem posição e outra cruzada: recusado nomeando a primeira e contando a outra", async () => {
    const semPosicao = { type: "Feature", properties: { nome: "Sede" }, geometry: { type: "Polygon", coordinates: [[[-47, -23], null, [-46.99, -22.99], [-47, -23]]] } };
    await expect(lerArquivoGeo([colecao(feicao("Talhão 3", gravata), semPosicao)])).rejects.toThrowError(
      new Error('A zona "Sede" tem coordenadas ausentes ou inválidas (não numéricas ou infinitas); corrija-a no arquivo antes de importar. Outra zona também tem geometria inválida.'),
    );
  });

  it("um anel aberto é fechado na zona e na coleção que será salva, com aviso", async () => {
    const r = await lerArquivoGeo([colecao(feicao("Sede", quadrado(-47, -23)[0].slice(0, -1)))]);
    expect(r.avisos.map((a) => a.tipo)).toEqual(["zona_reparada"]);
    const anel = (r.featureCollection.features[0].geometry as { coordinates: number[][][] }).coordinates[0];
    expect(anel).toEqual(quadrado(-47, -23)[0]);
  });
});

describe("lerPontosColeta: posições", () => {
  it("pontos com coordenada nula (Point ou MultiPoint) ficam de fora, com aviso; os outros seguem", async () => {
    const colecao = {
      type: "FeatureCollection",
      features: [
        { type: "Feature", properties: { amostra: "A1" }, geometry: { type: "Point", coordinates: null } },
        { type: "Feature", properties: { amostra: "A2" }, geometry: { type: "Point", coordinates: [-47, null] } },
        { type: "Feature", properties: { amostra: "A3" }, geometry: { type: "Point", coordinates: [-47, -23] } },
        { type: "Feature", properties: { amostra: "M1" }, geometry: { type: "MultiPoint", coordinates: null } },
        { type: "Feature", properties: { amostra: "M2" }, geometry: { type: "MultiPoint", coordinates: [null, [-47.1, -23]] } },
      ],
    };
    const r = await lerPontosColeta([arquivo("p.geojson", JSON.stringify(colecao))]);
    expect(r.pontos.map((p) => p.propriedades.amostra)).toEqual(["A3", "M2"]);
    expect(r.avisos).toEqual([{ tipo: "coordenadas_invalidas", mensagem: "4 pontos deixados de fora: coordenadas ausentes ou inválidas." }]);
  });
});

describe("lerArquivoGeo: arquivos grandes demais", () => {
  it.each([
    ["KML de 100.000 placemarks", () => arquivo("z.kml", kmlDePlacemarks(100000)), "O arquivo tem 100.000 feições, mais que o máximo de 20.000; divida-o em arquivos menores."],
    [
      "GeoJSON de 20.001 feições",
      () => arquivo("z.geojson", JSON.stringify({ type: "FeatureCollection", features: Array.from({ length: 20001 }, () => ({ type: "Feature", properties: {}, geometry: null })) })),
      "O arquivo tem 20.001 feições, mais que o máximo de 20.000; divida-o em arquivos menores.",
    ],
  ])("%s: recusado em pt-BR, em pouco tempo e pouca memória", async (_n, fazer, mensagem) => {
    // The importers load before the clock starts: only the refusal is timed.
    await carregarImportadores();
    const a = fazer();
    const custo = await medirCusto(() => expect(lerArquivoGeo([a])).rejects.toThrowError(new Error(mensagem)));
    expect(custo.ms).toBeLessThan(3000);
    // Reading the 100,000 placemarks whole takes about 340 MB more.
    expect(custo.mb).toBeLessThan(160);
  });

  it("um arquivo escolhido maior que 256 MB é recusado sem ser lido", async () => {
    const enorme: ArquivoEscolhido = { ...arquivo("z.kml", ""), size: 300 * 2 ** 20, arrayBuffer: () => Promise.reject(new Error("lido")) };
    await expect(lerArquivoGeo([enorme])).rejects.toThrow('O arquivo "z.kml" passa de 256 MB, o máximo que o programa lê.');
  });
});

describe("lerArquivoGeo: vários conjuntos de shapefile escolhidos soltos, sem .zip", () => {
  const partes = (base: string, c: ConjuntoShapefile) => Object.entries(c).map(([ext, conteudo]: [string, string | Uint8Array]) => arquivo(`${base}.${ext}`, conteudo));
  const zonas = (dose: number) => shapefilePoligonos([[quadrado(-47, -23)]], "DOSE", [dose]);
  const pontos = shapefilePontos([{ id: "A1", lon: -46.995, lat: -22.995 }]);

  it("zonas.* e pontos.*: as zonas de um e os pontos do outro, cada .shp com o seu .dbf", async () => {
    const [z, p] = [partes("zonas", zonas(7.5)), partes("Pontos", pontos)];
    // The last .shp is of one set, the last .dbf of the other.
    const arquivos = [...z.filter((a) => a.name.endsWith(".dbf")), ...p, ...z.filter((a) => !a.name.endsWith(".dbf"))];
    expect((await lerArquivoGeo(arquivos)).zonas.map((z) => z.propriedades)).toEqual([{ DOSE: 7.5 }]);
    expect((await lerPontosColeta(arquivos)).pontos.map((p) => p.propriedades)).toEqual([{ ID: "A1" }]);
  });

  it("dois conjuntos de polígonos: recusado nomeando os conjuntos", async () => {
    await expect(lerArquivoGeo([...partes("zonas", zonas(1)), ...partes("contorno", zonas(2))])).rejects.toThrowError(
      new Error('Há mais de um shapefile com polígonos ("zonas", "contorno"); envie só o conjunto que quer importar.'),
    );
  });
});

describe("lerArquivoGeo: vários KML num .zip", () => {
  const zipado = async (entradas: Record<string, string>) => {
    const zip = new JSZip();
    for (const [nome, texto] of Object.entries(entradas)) zip.file(nome, texto);
    return expandirArquivos([arquivo("z.zip", await zip.generateAsync({ type: "uint8array" }))]);
  };
  const vinculos = (n: number) =>
    `<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document>${Array.from({ length: n }, (_, i) => `<NetworkLink><Link><href>camadas/${i}.kml</href></Link></NetworkLink>`).join("")}</Document></kml>`;

  it.each<[string, Record<string, string>, string[] | string]>([
    ["o doc.kml é lido, com as camadas que ele liga, que não contam à parte", { "Pasta/DOC.KML": vinculos(1), "Pasta/camadas/0.kml": kml("Camada") }, ["Camada"]],
    [
      "o doc.kml com as suas camadas e outro KML com polígonos: recusado nomeando os dois",
      { "Pasta/DOC.KML": vinculos(1), "Pasta/camadas/0.kml": kml("Camada"), "z.kml": kml("Z") },
      'Há mais de um arquivo com polígonos ("Pasta/DOC.KML", "z.kml"); envie só o que quer importar.',
    ],
    ["sem doc.kml: recusado nomeando os KML", { "zonas.kml": kml("Z"), "contorno/limite.kml": kml("L") }, 'Há mais de um arquivo com polígonos ("zonas.kml", "contorno/limite.kml"); envie só o que quer importar.'],
    ["dois doc.kml: recusado nomeando os KML", { "a/doc.kml": kml("A"), "b/doc.kml": kml("B"), "c.kml": kml("C") }, 'Há mais de um arquivo com polígonos ("a/doc.kml", "b/doc.kml", "c.kml"); envie só o que quer importar.'],
  ])("%s", async (_n, entradas, esperado) => {
    const lido = lerArquivoGeo(await zipado(entradas));
    if (typeof esperado === "string") await expect(lido).rejects.toThrowError(new Error(esperado));
    else expect((await lido).zonas.map((z) => z.nome)).toEqual(esperado);
  });

  it("pontos: o KML de pontos ao lado do doc.kml de polígonos", async () => {
    const { pontos } = await lerPontosColeta(await zipado({ "doc.kml": vinculos(1), "camadas/0.kml": kml("Camada"), "pontos.kml": kmlPontos("P1") }));
    expect(pontos.map((p) => p.propriedades.name)).toEqual(["P1"]);
  });

  it("um doc.kml com mais de 100 camadas: as 100 primeiras são lidas, com aviso", async () => {
    const camadas = Object.fromEntries(Array.from({ length: 101 }, (_, i) => [`camadas/${i}.kml`, kml(`Z${i}`)]));
    const r = await lerArquivoGeo(await zipado({ "doc.kml": vinculos(101), ...camadas }));
    expect(r.zonas.map((z) => z.nome)).toEqual(Array.from({ length: 100 }, (_, i) => `Z${i}`));
    expect(r.avisos).toEqual([{ tipo: "vinculo_ignorado", mensagem: "O KML aponta para mais de 100 camadas; só as 100 primeiras foram lidas." }]);
  });
});
