import { JSDOM } from "jsdom";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { extrairZonas } from "./extrair";
import { ERRO_KML_VIRGULA, importarZonasGeoJson, importarZonasKml, importarZonasShapefile } from "./importar";
import { lerArquivoGeo } from "./leitores";
import { AVISO_PRJ_DESCONHECIDO } from "./prj";
import { converterComGdal, exigirGdal, lerBytes, pastaTemporaria } from "./teste/gdal";
import type { FeatureCollection, FeatureGeoJson, Posicao } from "./tipos";
import { verificarWgs84 } from "./wgs84";

const leitorXml = new new JSDOM("").window.DOMParser();
const MSG_WGS84 =
  "As coordenadas não parecem estar em WGS84 (lon/lat). O arquivo pode estar em um sistema projetado (ex.: UTM). Inclua o arquivo .prj correspondente ou reprojete para WGS84 antes de importar.";

const colecao = (...features: FeatureGeoJson[]): FeatureCollection => ({ type: "FeatureCollection", features });
const feicao = (geometry: FeatureGeoJson["geometry"], properties: Record<string, unknown> | null = {}, id?: string | number): FeatureGeoJson =>
  id === undefined ? { type: "Feature", geometry, properties } : { type: "Feature", id, geometry, properties };
const quadrado = (x: number, y: number, l: number): Posicao[] => [[x, y], [x + l, y], [x + l, y + l], [x, y + l], [x, y]];
const poligono = (x = -47, y = -23.5, l = 0.01) => ({ type: "Polygon", coordinates: [quadrado(x, y, l)] });

describe("extrairZonas", () => {
  it("coleção vazia: nenhuma zona e só o aviso sem_feicoes", () => {
    expect(extrairZonas(colecao())).toEqual({
      zonas: [],
      avisos: [{ tipo: "sem_feicoes", mensagem: "O arquivo de geometria não contém nenhuma feição." }],
    });
  });

  it.each<[string, FeatureGeoJson, { id: string; nome?: string }]>([
    ["sem id nem nome: provisórios", feicao(poligono()), { id: "zona-1", nome: "Zona 1" }],
    ["nome do atributo, id provisório", feicao(poligono(), { nome: "Talhão A" }), { id: "zona-1", nome: "Talhão A" }],
    ["id do topo vence o atributo", feicao(poligono(), { id: "Z3" }, 7), { id: "7" }],
    ["id do atributo, sem nome", feicao(poligono(), { AMOSTRA: 12 }), { id: "12" }],
    ["nome em branco passa ao próximo candidato", feicao(poligono(), { name: "   ", NOME: "Sede" }), { id: "zona-1", nome: "Sede" }],
    ["valor do candidato fica sem aparar", feicao(poligono(), { nome: " A " }), { id: "zona-1", nome: " A " }],
    ["id real igual ao provisório não ganha nome", feicao(poligono(), { ZONA: "zona-1" }), { id: "zona-1" }],
    ["id do topo igual ao provisório não ganha nome", feicao(poligono(), {}, "zona-1"), { id: "zona-1" }],
  ])("%s", (_n, f, esperado) => {
    const [zona] = extrairZonas(colecao(f)).zonas;
    expect({ id: zona.id, ...(zona.nome !== undefined ? { nome: zona.nome } : {}) }).toEqual(esperado);
    expect("nome" in zona).toBe(esperado.nome !== undefined);
  });

  it("linhas: aberta vira triângulo, fechada de três posições é ignorada; MultiLineString guarda os anéis bons", () => {
    const r = extrairZonas(
      colecao(
        feicao({ type: "LineString", coordinates: [[0, 0], [1, 0], [1, 1]] }),
        feicao({ type: "LineString", coordinates: [[0, 0], [1, 0], [0, 0]] }),
        feicao({ type: "MultiLineString", coordinates: [[[0, 0], [1, 0], [1, 1]], [[5, 5], [6, 6]]] }),
      ),
    );
    expect(r.zonas.map((z) => z.geometry)).toEqual([
      { type: "Polygon", coordinates: [[[0, 0], [1, 0], [1, 1], [0, 0]]] },
      { type: "MultiPolygon", coordinates: [[[[0, 0], [1, 0], [1, 1], [0, 0]]]] },
    ]);
    expect(r.avisos).toEqual([
      { tipo: "geometria_ignorada", mensagem: 'Feição 2 ignorada: geometria do tipo "LineString" não é uma área (zona).' },
    ]);
    expect(r.zonas[1].id).toBe("zona-3");
  });

  it("pontos, nulos e polígonos malformados são ignorados com o tipo no aviso", () => {
    const r = extrairZonas(
      colecao(
        feicao({ type: "Point", coordinates: [1, 1] }),
        feicao(null),
        feicao({ type: "Polygon", coordinates: "abc" }),
        feicao(poligono()),
      ),
    );
    expect(r.avisos.map((a) => a.mensagem)).toEqual([
      'Feição 1 ignorada: geometria do tipo "Point" não é uma área (zona).',
      'Feição 2 ignorada: geometria do tipo "nula" não é uma área (zona).',
      "Feição 3 ignorada: coordenadas ausentes ou inválidas (não numéricas ou infinitas).",
    ]);
    expect(r.zonas.map((z) => z.id)).toEqual(["zona-4"]);
  });

  it.each<[string, unknown]>([
    ["Polygon com coordenadas nulas", { type: "Polygon", coordinates: null }],
    ["Polygon sem coordenadas", { type: "Polygon" }],
    ["Polygon com 1e400 (infinito)", { type: "Polygon", coordinates: [[[-47, -23], [Infinity, -23], [-46.9, -22.9], [-47, -23]]] }],
    ["MultiPolygon com NaN", { type: "MultiPolygon", coordinates: [[quadrado(-47, -23, 0.01)], [[[NaN, 0], [1, 0], [1, 1], [NaN, 0]]]] }],
    ["Polygon com coordenada em texto", { type: "Polygon", coordinates: [[[-47, -23], ["-46.9", -23], [-46.9, -22.9], [-47, -23]]] }],
    ["LineString com posição nula", { type: "LineString", coordinates: [[-47, -23], null, [-46.9, -22.9]] }],
  ])("%s: feição recusada com aviso próprio, nunca vira zona", (_n, geometria) => {
    const r = extrairZonas(colecao(feicao(poligono()), feicao(geometria as FeatureGeoJson["geometry"])));
    expect(r.zonas.map((z) => z.id)).toEqual(["zona-1"]);
    expect(r.avisos).toEqual([
      { tipo: "coordenadas_invalidas", mensagem: "Feição 2 ignorada: coordenadas ausentes ou inválidas (não numéricas ou infinitas)." },
    ]);
  });

  it("atributos: objetos viram texto, números e booleanos ficam", () => {
    const [z] = extrairZonas(colecao(feicao(poligono(), { a: { x: 1 }, b: [1, 2], n: 3.5, l: true, v: null, t: "x" }))).zonas;
    expect(z.propriedades).toEqual({ a: "[object Object]", b: "1,2", n: 3.5, l: true, v: null, t: "x" });
  });
});

describe("verificarWgs84", () => {
  it.each<[string, FeatureGeoJson[], number]>([
    ["limites exatos são plausíveis", [feicao({ type: "Point", coordinates: [180, -90] })], 0],
    ["longitude acima de 180", [feicao({ type: "Point", coordinates: [180.0001, 0] })], 1],
    ["latitude abaixo de -90", [feicao({ type: "LineString", coordinates: [[0, 0], [0, -91]] })], 1],
    ["NaN não é outro sistema: a extração o aponta", [feicao({ type: "Point", coordinates: [NaN, 0] })], 0],
    ["UTM em metros", [feicao({ type: "Polygon", coordinates: [quadrado(300000, 7400000, 100)] })], 1],
    ["GeometryCollection é pulada", [feicao({ type: "GeometryCollection", geometries: [] , coordinates: [[500, 500]] })], 0],
    ["aninhamento profundo não estoura a pilha", [feicao({ type: "Polygon", coordinates: Array.from({ length: 200000 }).reduce<unknown>((a) => [a], [500, 0]) })], 1],
    ["várias feições ruins dão um aviso só", [feicao({ type: "Point", coordinates: [500, 0] }), feicao({ type: "Point", coordinates: [600, 0] })], 1],
  ])("%s", (_n, fs, n) => {
    const avisos = verificarWgs84(colecao(...fs));
    expect(avisos).toHaveLength(n);
    if (n) expect(avisos[0]).toEqual({ tipo: "fora_de_wgs84", mensagem: MSG_WGS84 });
  });
});

describe("importarZonasGeoJson", () => {
  it("Polygon solto vira uma zona zona-1 / Zona 1; Feature solta é embrulhada", () => {
    const solto = importarZonasGeoJson(JSON.stringify(poligono()));
    expect(solto.zonas).toHaveLength(1);
    expect(solto.zonas[0]).toMatchObject({ id: "zona-1", nome: "Zona 1", propriedades: {} });
    expect(solto.featureCollection.features[0].geometry).toEqual(poligono());
    const umaFeicao = importarZonasGeoJson(JSON.stringify(feicao(poligono(), { nome: "Talhão A" })));
    expect(umaFeicao.zonas[0]).toMatchObject({ id: "zona-1", nome: "Talhão A" });
  });

  it("aviso de WGS84 vem antes dos avisos de extração", () => {
    const r = importarZonasGeoJson(
      JSON.stringify(colecao(feicao({ type: "Point", coordinates: [1, 1] }), feicao({ type: "Polygon", coordinates: [quadrado(300000, 7400000, 10)] }))),
    );
    expect(r.avisos.map((a) => a.tipo)).toEqual(["fora_de_wgs84", "geometria_ignorada"]);
    expect(r.zonas).toHaveLength(1);
  });

  it("arquivo escolhido de 20.001 feições em UTM (crs): recusado antes de converter as posições; um conjunto guardado do mesmo tamanho é lido", () => {
    const anel = Array.from({ length: 20 }, (_, i) => [500000 + 100 * Math.cos(i / 3.2), 7400000 + 100 * Math.sin(i / 3.2)]);
    const texto = JSON.stringify({
      type: "FeatureCollection",
      crs: { type: "name", properties: { name: "urn:ogc:def:crs:EPSG::31983" } },
      features: Array.from({ length: 20001 }, () => feicao({ type: "Polygon", coordinates: [[...anel, anel[0]]] })),
    });
    const medir = (ler: () => unknown) => {
      const t = performance.now();
      ler();
      return performance.now() - t;
    };
    const guardado = medir(() => expect(importarZonasGeoJson(texto).zonas).toHaveLength(20001));
    const recusa = medir(() =>
      expect(() => importarZonasGeoJson(texto, { arquivoEscolhido: true })).toThrowError(
        new Error("O arquivo tem 20.001 feições, mais que o máximo de 20.000; divida-o em arquivos menores."),
      ),
    );
    // Reading the text is the whole cost of the refusal.
    expect(recusa).toBeLessThan(guardado / 2);
  }, 60000);

  it.each([
    ["texto que não é JSON", "{ isto não é json", "O arquivo GeoJSON não é um JSON válido."],
    ["JSON truncado", '{"type":"FeatureCollection","features":[', "O arquivo GeoJSON não é um JSON válido."],
    ["número solto", "42", "O arquivo GeoJSON não contém um objeto GeoJSON."],
    ["features que não é lista", '{"type":"FeatureCollection","features":{}}', "O arquivo GeoJSON tem uma lista de feições inválida."],
  ])("%s: erro em português", (_n, texto, mensagem) => {
    expect(() => importarZonasGeoJson(texto)).toThrowError(new Error(mensagem));
  });

  it("o erro do JSON guarda o texto do analisador como causa", () => {
    const erro = (() => {
      try {
        importarZonasGeoJson("{ isto não é json");
      } catch (e) {
        return e as Error;
      }
    })();
    expect(erro?.cause).toBeInstanceOf(SyntaxError);
    expect((erro?.cause as Error).message).toMatch(/JSON/);
  });
});

describe("importarZonasKml", () => {
  const kml = (corpo: string) => `<?xml version="1.0" encoding="UTF-8"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document>${corpo}</Document></kml>`;
  const anel = "-47,-23.5,0 -46.99,-23.5,0 -46.99,-23.49,0 -47,-23.5,0";
  const pol = `<Polygon><outerBoundaryIs><LinearRing><coordinates>${anel}</coordinates></LinearRing></outerBoundaryIs></Polygon>`;

  it("nome, id e dados estendidos da Placemark chegam à zona", () => {
    const r = importarZonasKml(
      kml(`<Placemark id="p7"><name>Talhão &amp; Sede</name><ExtendedData><Data name="dose"><value>2.5</value></Data></ExtendedData>${pol}</Placemark>`),
      leitorXml,
    );
    expect(r.zonas).toHaveLength(1);
    expect(r.zonas[0]).toMatchObject({ id: "p7", nome: "Talhão & Sede", propriedades: { dose: "2.5" } });
    expect(r.zonas[0].geometry.type).toBe("Polygon");
  });

  it("MultiGeometry só de polígonos vira uma zona MultiPolygon; mista continua ignorada", () => {
    const r = importarZonasKml(
      kml(
        `<Placemark><name>M</name><MultiGeometry>${pol}${pol}</MultiGeometry></Placemark>` +
          `<Placemark><name>X</name><MultiGeometry>${pol}<Point><coordinates>1,1</coordinates></Point></MultiGeometry></Placemark>`,
      ),
      leitorXml,
    );
    expect(r.zonas).toHaveLength(1);
    expect(r.zonas[0].nome).toBe("M");
    expect(r.zonas[0].geometry.type).toBe("MultiPolygon");
    expect(r.zonas[0].geometry.coordinates).toHaveLength(2);
    expect(r.avisos.map((a) => a.mensagem)).toEqual([
      'Feição 2 ignorada: geometria do tipo "GeometryCollection" não é uma área (zona).',
    ]);
  });

  const ERRO_DTD =
    "O arquivo KML traz uma declaração DOCTYPE ou de entidades, que arquivos KML não usam; por segurança ele não foi lido.";
  const risos = (niveis: number) =>
    '<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY a0 "ha">' +
    Array.from({ length: niveis }, (_, i) => `<!ENTITY a${i + 1} "${`&a${i};`.repeat(10)}">`).join("") +
    `]><kml><Document><Placemark><name>&a${niveis};</name></Placemark></Document></kml>`;
  const quadratica = `<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY x "${"x".repeat(50000)}">]><kml><Document><Placemark><name>${"&x;".repeat(20000)}</name></Placemark></Document></kml>`;

  it.each([
    ["bilhão de risos (8 níveis)", risos(8)],
    ["expansão quadrática", quadratica],
    ["entidade externa", '<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY e SYSTEM "file:///etc/passwd">]><kml><Document><name>&e;</name></Document></kml>'],
    ["DOCTYPE sem entidades, depois de um comentário e com BOM", '\ufeff<?xml version="1.0"?><!-- c --><!DOCTYPE kml><kml/>'],
    ["doctype em minúsculas", "<!doctype kml><kml/>"],
  ])("%s: recusado antes de ler, em pouco tempo", (_n, texto) => {
    const inicio = performance.now();
    let lido = false;
    const espiao = { parseFromString: (t: string, tipo: "text/xml") => ((lido = true), leitorXml.parseFromString(t, tipo)) };
    expect(() => importarZonasKml(texto, espiao)).toThrowError(new Error(ERRO_DTD));
    expect(lido).toBe(false);
    expect(performance.now() - inicio).toBeLessThan(200);
  });

  it("coordenadas com vírgula decimal: recusadas com a explicação, não com a dica de UTM", () => {
    const texto = `<kml xmlns="http://www.opengis.net/kml/2.2"><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>
      -47,5,-23,5 -47,4,-23,5 -47,4,-23,4 -47,5,-23,5</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>`;
    expect(() => importarZonasKml(texto, leitorXml)).toThrowError(new Error(ERRO_KML_VIRGULA));
  });

  it("DOCTYPE dentro de uma descrição em CDATA não recusa o arquivo", () => {
    const texto =
      '<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>A</name>' +
      "<description><![CDATA[<!DOCTYPE html><p>x</p>]]></description>" +
      "<Polygon><outerBoundaryIs><LinearRing><coordinates>-47,-23 -46.9,-23 -46.9,-22.9 -47,-23</coordinates></LinearRing></outerBoundaryIs></Polygon>" +
      "</Placemark></Document></kml>";
    expect(importarZonasKml(texto, leitorXml).zonas.map((z) => z.nome)).toEqual(["A"]);
  });

  it.each([
    ["texto que não é XML", "isto não é xml <<<"],
    ["XML quebrado", "<kml><Document><Placemark></kml>"],
  ])("%s: erro em português", (_n, texto) => {
    expect(() => importarZonasKml(texto, leitorXml)).toThrowError(new Error("O arquivo KML não é um XML válido."));
  });
});

describe("importação de arquivos feitos pelo GDAL", () => {
  const origem = colecao(
    feicao(
      { type: "Polygon", coordinates: [quadrado(-47, -23.5, 0.01), [[-46.996, -23.496], [-46.996, -23.494], [-46.994, -23.494], [-46.994, -23.496], [-46.996, -23.496]]] },
      { nome: "Talhão Açude", dose: 2.5, codigo: 1 },
    ),
    feicao(
      { type: "MultiPolygon", coordinates: [[quadrado(-46.98, -23.5, 0.005)], [quadrado(-46.96, -23.5, 0.005)]] },
      { nome: "Zona B", dose: 3, codigo: 2 },
    ),
  );
  let pasta: ReturnType<typeof pastaTemporaria>;
  beforeAll(() => {
    pasta = pastaTemporaria();
  });
  // Every test that needs GDAL fails (never skips) when its tools are missing.
  beforeEach(exigirGdal);
  afterAll(() => pasta?.limpar());

  const shapefile = (base: string, comPrj = true) => ({
    shp: lerBytes(`${base}.shp`),
    dbf: lerBytes(`${base}.dbf`),
    ...(comPrj ? { prj: new TextDecoder().decode(lerBytes(`${base}.prj`)) } : {}),
  });

  function conferirZonas(zonas: ReturnType<typeof importarZonasGeoJson>["zonas"], tolerancia: number) {
    expect(zonas.map((z) => z.nome)).toEqual(["Talhão Açude", "Zona B"]);
    expect(zonas.map((z) => z.propriedades.dose)).toEqual([2.5, 3]);
    expect(zonas[0].geometry.type).toBe("Polygon");
    expect(zonas[0].geometry.coordinates).toHaveLength(2);
    expect(zonas[1].geometry.type).toBe("MultiPolygon");
    const cantos = (zonas[0].geometry.coordinates[0] as Posicao[]).map((p) => `${p[0].toFixed(tolerancia)},${p[1].toFixed(tolerancia)}`);
    expect(new Set(cantos)).toEqual(new Set(quadrado(-47, -23.5, 0.01).map((p) => `${p[0].toFixed(tolerancia)},${p[1].toFixed(tolerancia)}`)));
  }

  it("shapefile em UTM com .prj chega em graus, sem aviso", () => {
    const base = converterComGdal(pasta.dir, origem, "utm.shp", ["-f", "ESRI Shapefile", "-t_srs", "EPSG:31983"]).slice(0, -4);
    const r = importarZonasShapefile(shapefile(base));
    expect(r.avisos).toEqual([]);
    conferirZonas(r.zonas, 6);
  });

  it("o mesmo shapefile em UTM sem .prj fica em metros e avisa", () => {
    const base = converterComGdal(pasta.dir, origem, "utm2.shp", ["-f", "ESRI Shapefile", "-t_srs", "EPSG:31983"]).slice(0, -4);
    const r = importarZonasShapefile(shapefile(base, false));
    expect(r.avisos.map((a) => a.tipo)).toEqual(["fora_de_wgs84"]);
    expect(r.zonas).toHaveLength(2);
    expect((r.zonas[0].geometry.coordinates[0] as Posicao[])[0][0]).toBeGreaterThan(1000);
  });

  it(".prj incompreensível mantém as coordenadas como estão e avisa que a posição pode estar errada", () => {
    const base = converterComGdal(pasta.dir, origem, "wgs-prj.shp", ["-f", "ESRI Shapefile"]).slice(0, -4);
    const r = importarZonasShapefile({ ...shapefile(base, false), prj: "isto não é uma projeção" });
    expect(r.avisos).toEqual([AVISO_PRJ_DESCONHECIDO]);
    conferirZonas(r.zonas, 9);
  });

  it.each([
    ["Latin-1 (padrão do GDAL)", "ISO-8859-1"],
    ["UTF-8", "UTF-8"],
  ])("shapefile em WGS84 com .dbf %s lê os acentos", (_n, codificacao) => {
    const nome = `wgs-${codificacao}.shp`;
    const base = converterComGdal(pasta.dir, origem, nome, ["-f", "ESRI Shapefile", "-lco", `ENCODING=${codificacao}`]).slice(0, -4);
    const r = importarZonasShapefile(shapefile(base));
    expect(r.avisos).toEqual([]);
    conferirZonas(r.zonas, 9);
    expect(r.zonas.map((z) => z.propriedades.codigo)).toEqual([1, 2]);
  });

  it("coordenada NaN num shapefile com .prj: o arquivo é recusado com o nome da zona, em pt-BR, sem texto da biblioteca", async () => {
    const base = converterComGdal(pasta.dir, origem, "nan.shp", ["-f", "ESRI Shapefile", "-t_srs", "EPSG:31983"]).slice(0, -4);
    const partes = shapefile(base);
    const v = new DataView(partes.shp.buffer, partes.shp.byteOffset);
    // First point of the first record: file header, record header, shape type, box, counts, its two part indexes.
    v.setFloat64(100 + 8 + 4 + 32 + 8 + 8, NaN, true);
    const bytes = { shp: partes.shp, dbf: partes.dbf, prj: new TextEncoder().encode(partes.prj) };
    const arquivos = Object.entries(bytes).map(([ext, b]) => ({ name: `nan.${ext}`, text: async () => new TextDecoder().decode(b), arrayBuffer: async () => b.slice().buffer }));
    await expect(lerArquivoGeo(arquivos)).rejects.toThrowError(
      new Error('A zona "Talhão Açude" tem coordenadas ausentes ou inválidas (não numéricas ou infinitas); corrija-a no arquivo antes de importar.'),
    );
  });

  it(".prj aninhado a fundo não estoura a pilha: sistema não reconhecido, com aviso", () => {
    const base = converterComGdal(pasta.dir, origem, "fundo.shp", ["-f", "ESRI Shapefile"]).slice(0, -4);
    const prj = "PROJCS[".repeat(20000) + "]".repeat(20000);
    const r = importarZonasShapefile({ ...shapefile(base, false), prj });
    expect(r.avisos).toEqual([AVISO_PRJ_DESCONHECIDO]);
  });

  it("KML escrito pelo GDAL: MultiGeometry de polígonos vira MultiPolygon", () => {
    const caminho = converterComGdal(pasta.dir, origem, "zonas.kml", ["-f", "KML"]);
    const r = importarZonasKml(new TextDecoder().decode(lerBytes(caminho)), leitorXml);
    expect(r.avisos).toEqual([]);
    conferirZonas(r.zonas, 9);
  });

  describe("arquivos danificados", () => {
    const ERRO_SHP = "O arquivo .shp está danificado ou não é um shapefile.";
    const ERRO_DBF = "O arquivo .dbf está danificado ou não é uma tabela dBASE.";
    let cache: { shp: Uint8Array; dbf: Uint8Array } | undefined;
    // Made by GDAL inside the first test that needs it, so a missing GDAL fails that test.
    const bom = () =>
      (cache ??= shapefile(converterComGdal(pasta.dir, origem, "bom.shp", ["-f", "ESRI Shapefile"]).slice(0, -4), false) as {
        shp: Uint8Array;
        dbf: Uint8Array;
      });
    const comByte = (b: Uint8Array, pos: number, valor: number) => {
      const c = b.slice();
      c[pos] = valor;
      return c;
    };
    const zipFalso = new Uint8Array([0x50, 0x4b, 0x03, 0x04, ...new Array(200).fill(7)]);

    it.each<[string, () => { shp: Uint8Array; dbf?: Uint8Array }, string]>([
      ["sem .dbf", () => ({ shp: bom().shp }), "Shapefile incompleto: selecione também o arquivo .dbf (e o .prj, se houver) junto com o .shp."],
      ["zip no lugar do .shp", () => ({ shp: zipFalso, dbf: bom().dbf }), ERRO_SHP],
      [".shp truncado", () => ({ shp: bom().shp.slice(0, bom().shp.length - 30), dbf: bom().dbf }), ERRO_SHP],
      [".shp só com metade do cabeçalho", () => ({ shp: bom().shp.slice(0, 60), dbf: bom().dbf }), ERRO_SHP],
      ["registro com tamanho negativo", () => {
        const shp = bom().shp.slice();
        new DataView(shp.buffer).setInt32(104, -4);
        return { shp, dbf: bom().dbf };
      }, ERRO_SHP],
      ["tipo de forma desconhecido", () => {
        const shp = bom().shp.slice();
        new DataView(shp.buffer).setInt32(32, 31, true);
        return { shp, dbf: bom().dbf };
      }, "O arquivo .shp tem um tipo de geometria não suportado (código 31)."],
      [".dbf com cabeçalho ruim", () => ({ shp: bom().shp, dbf: comByte(bom().dbf, 8, 0xff) }), ERRO_DBF],
      [".dbf truncado", () => ({ shp: bom().shp, dbf: bom().dbf.slice(0, bom().dbf.length - 40) }), ERRO_DBF],
      [".dbf vazio", () => ({ shp: bom().shp, dbf: new Uint8Array(0) }), ERRO_DBF],
      ["zip no lugar do .dbf", () => ({ shp: bom().shp, dbf: zipFalso }), ERRO_DBF],
    ])("%s", (_n, arquivos, mensagem) => {
      expect(() => importarZonasShapefile(arquivos())).toThrowError(new Error(mensagem));
    });

    it("o shapefile bom lê (controle dos casos acima)", () => {
      expect(importarZonasShapefile(bom()).zonas).toHaveLength(2);
    });
  });
});
