// @vitest-environment jsdom
// Zone and point files as Brazilian users bring them, made by GDAL at test time and judged by
// what GDAL reads from the same files.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { converterComGdal, gravar, lerBytes, lerComGdal, maiorDistancia, pastaParaGdal, poligonosDe, resumoGdal } from "./teste/gdal";
import { expandirArquivos } from "./arquivosCompactados";
import { geometriaDoConjunto } from "./geojson";
import { importarZonasGeoJson } from "./importar";
import { lerArquivoGeo, lerPontosColeta, type ArquivoEscolhido } from "./leitores";

const arquivo = (name: string, bytes: Uint8Array): ArquivoEscolhido => ({
  name,
  size: bytes.length,
  text: async () => new TextDecoder().decode(bytes),
  arrayBuffer: async () => bytes.slice().buffer as ArrayBuffer,
});
const doDisco = (caminho: string) => arquivo(caminho.split("/").pop()!, lerBytes(caminho));
const quadrado = (lon: number, lat: number, l = 0.004) => [[[lon, lat], [lon + l, lat], [lon + l, lat + l], [lon, lat + l], [lon, lat]]];
const poligonos = (...nomes: string[]) => ({
  type: "FeatureCollection",
  features: nomes.map((nome, i) => ({ type: "Feature", properties: { nome }, geometry: { type: "Polygon", coordinates: quadrado(-47.06 + 0.005 * i, -22.9) } })),
});
const pontos = (...nomes: string[]) => ({
  type: "FeatureCollection",
  features: nomes.map((amostra, i) => ({ type: "Feature", properties: { amostra }, geometry: { type: "Point", coordinates: [-47.058 + 0.005 * i, -22.898] } })),
});
const SHAPEFILE = ["shp", "shx", "dbf", "prj", "cpg"];

/** The parts of a shapefile set GDAL wrote, as [name, bytes], without the ones listed. */
function partes(shp: string, sem: string[] = []): [string, Uint8Array][] {
  const base = shp.slice(0, -4);
  return SHAPEFILE.filter((ext) => !sem.includes(ext))
    .map((ext): [string, Uint8Array | null] => {
      try {
        return [`${base.split("/").pop()}.${ext}`, lerBytes(`${base}.${ext}`)];
      } catch {
        return [ext, null];
      }
    })
    .filter((p): p is [string, Uint8Array] => p[1] !== null);
}

async function zipar(dir: string, nome: string, entradas: [string, Uint8Array][]): Promise<string> {
  const zip = new JSZip();
  for (const [n, b] of entradas) zip.file(n, b);
  return gravar(dir, nome, await zip.generateAsync({ type: "uint8array", compression: "DEFLATE" }));
}

const lerZipado = async (caminho: string, finalidade?: "zonas" | "pontos") =>
  lerArquivoGeo(await expandirArquivos([doDisco(caminho)]), finalidade);

const wgs84DoGdal = (fonte: string) => lerComGdal(fonte, undefined, ["-t_srs", "EPSG:4326"]);

describe("leitura de arquivos de zonas e pontos, julgada pelo GDAL", () => {
  const pasta = pastaParaGdal();
  const nome = () => `t${Math.random().toString(36).slice(2)}`;
  /** A fresh folder's name inside the test folder. */
  const subpasta = () => {
    const n = nome();
    mkdirSync(`${pasta()}/${n}`);
    return n;
  };

  it("zip com dois conjuntos de shapefile: cada .shp com o seu .dbf/.prj; as zonas vêm do conjunto com polígonos", async () => {
    const zonas = converterComGdal(pasta(), poligonos("Sede", "Baixada"), `${subpasta()}/zonas.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:29193"]);
    const coleta = converterComGdal(pasta(), pontos("A1", "A2", "A3"), `${subpasta()}/pontos.shp`, ["-f", "ESRI Shapefile"]);
    const zip = await zipar(pasta(), `${nome()}.zip`, [...partes(zonas), ...partes(coleta, ["prj"])]);

    const r = await lerZipado(zip);
    expect(r.avisos).toEqual([]);
    expect(r.zonas.map((z) => z.nome)).toEqual(["Sede", "Baixada"]);
    const gdal = wgs84DoGdal(zonas).map((f) => poligonosDe(f.geometry));
    expect(maiorDistancia(r.zonas.map((z) => poligonosDe(z.geometry)), gdal)).toBeLessThan(0.01);

    const p = await lerPontosColeta(await expandirArquivos([doDisco(zip)]));
    expect(p.pontos.map((x) => x.propriedades.amostra)).toEqual(["A1", "A2", "A3"]);
    expect(p.pontos[0].coord).toEqual(pontos("A1").features[0].geometry.coordinates);
  });

  it("zip com um conjunto de polígonos e um de linhas: as zonas vêm dos polígonos, a menos de 1 cm do GDAL", async () => {
    const zonas = converterComGdal(pasta(), poligonos("Sede", "Baixada"), `${subpasta()}/zonas.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:29193"]);
    const curvas = converterComGdal(pasta(), poligonos("Curva 1", "Curva 2"), `${subpasta()}/curvas.shp`, ["-f", "ESRI Shapefile", "-nlt", "LINESTRING"]);
    expect(resumoGdal(curvas)).toContain("Geometry: Line String");
    const zip = await zipar(pasta(), `${nome()}.zip`, [...partes(curvas, ["prj"]), ...partes(zonas)]);

    const r = await lerZipado(zip);
    expect(r.zonas.map((z) => z.nome)).toEqual(["Sede", "Baixada"]);
    const gdal = wgs84DoGdal(zonas).map((f) => poligonosDe(f.geometry));
    expect(maiorDistancia(r.zonas.map((z) => poligonosDe(z.geometry)), gdal)).toBeLessThan(0.01);
  });

  it("zip com dois conjuntos de polígonos: recusado nomeando os conjuntos, nunca cruzando os arquivos", async () => {
    const zonas = converterComGdal(pasta(), poligonos("Sede"), `${subpasta()}/zonas.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:29193"]);
    const contorno = converterComGdal(pasta(), poligonos("Contorno"), `${subpasta()}/contorno.shp`, ["-f", "ESRI Shapefile"]);
    const zip = await zipar(pasta(), `${nome()}.zip`, [...partes(zonas), ...partes(contorno, ["prj"])]);
    await expect(lerZipado(zip)).rejects.toThrow('Há mais de um shapefile com polígonos ("zonas", "contorno"); envie só o conjunto que quer importar.');
  });

  describe("zip com vários GeoJSON, ou GeoJSON ao lado de um shapefile", () => {
    const geojsonDoGdal = (dados: object, srs = "EPSG:4326") =>
      converterComGdal(pasta(), dados, `${subpasta()}/${nome()}.geojson`, ["-f", "GeoJSON", "-t_srs", srs]);
    const entrada = (nomeNoZip: string, caminho: string): [string, Uint8Array] => [nomeNoZip, lerBytes(caminho)];

    it("zonas.geojson e contorno.geojson, os dois com polígonos: recusado nomeando os dois", async () => {
      const zonas = geojsonDoGdal(poligonos("Sede", "Baixada"), "EPSG:31983");
      const contorno = geojsonDoGdal(poligonos("Contorno"));
      for (const c of [zonas, contorno]) expect(resumoGdal(c)).toContain("Geometry: Polygon");
      const zip = await zipar(pasta(), `${nome()}.zip`, [entrada("zonas.geojson", zonas), entrada("contorno.geojson", contorno)]);
      await expect(lerZipado(zip)).rejects.toThrowError(
        new Error('Há mais de um arquivo com polígonos ("zonas.geojson", "contorno.geojson"); envie só o que quer importar.'),
      );
    });

    it("zonas.geojson (SIRGAS 2000 / UTM 23S) e pontos.geojson: as zonas do que tem polígonos, os pontos do outro, como o GDAL os lê", async () => {
      const zonas = geojsonDoGdal(poligonos("Sede", "Baixada"), "EPSG:31983");
      const coleta = geojsonDoGdal(pontos("A1", "A2"));
      expect(resumoGdal(coleta)).toContain("Geometry: Point");
      const zip = await zipar(pasta(), `${nome()}.zip`, [entrada("pontos.geojson", coleta), entrada("zonas.geojson", zonas)]);

      const r = await lerZipado(zip);
      expect(r.zonas.map((z) => z.nome)).toEqual(["Sede", "Baixada"]);
      const gdal = wgs84DoGdal(zonas).map((f) => poligonosDe(f.geometry));
      expect(maiorDistancia(r.zonas.map((z) => poligonosDe(z.geometry)), gdal)).toBeLessThan(0.01);

      const p = await lerPontosColeta(await expandirArquivos([doDisco(zip)]));
      expect(p.pontos.map((x) => x.propriedades.amostra)).toEqual(lerComGdal(coleta).map((f) => f.properties.amostra));
      expect(p.pontos.map((x) => x.coord)).toEqual(lerComGdal(coleta).map((f) => f.geometry!.coordinates));
    });

    it("um .json que não é GeoJSON ao lado de um shapefile: o shapefile é lido, como o GDAL o lê", async () => {
      const zonas = converterComGdal(pasta(), poligonos("Sede", "Baixada"), `${subpasta()}/zonas.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:29193"]);
      const metadados: [string, Uint8Array] = ["metadados.json", new TextEncoder().encode('{"autor":"Laboratório","data":"2025-03-01"}')];
      const zip = await zipar(pasta(), `${nome()}.zip`, [...partes(zonas), metadados]);
      const r = await lerZipado(zip);
      expect(r.zonas.map((z) => z.nome)).toEqual(lerComGdal(zonas).map((f) => f.properties.nome));
      const gdal = wgs84DoGdal(zonas).map((f) => poligonosDe(f.geometry));
      expect(maiorDistancia(r.zonas.map((z) => poligonosDe(z.geometry)), gdal)).toBeLessThan(0.01);
    });

    it("um GeoJSON com polígonos ao lado de um shapefile com polígonos: recusado nomeando os dois", async () => {
      const zonas = converterComGdal(pasta(), poligonos("Sede"), `${subpasta()}/zonas.shp`, ["-f", "ESRI Shapefile"]);
      const outro = geojsonDoGdal(poligonos("Contorno"));
      const zip = await zipar(pasta(), `${nome()}.zip`, [...partes(zonas), entrada("contorno.json", outro)]);
      await expect(lerZipado(zip)).rejects.toThrowError(
        new Error('Há mais de um arquivo com polígonos ("zonas", "contorno.json"); envie só o que quer importar.'),
      );
    });
  });

  it.each([
    ["SAD69 (EPSG:4618)", "EPSG:4618"],
    ["Córrego Alegre (EPSG:4225)", "EPSG:4225"],
    ["SIRGAS 2000 / UTM 22S (EPSG:31982)", "EPSG:31982"],
    ["SAD69(96) / UTM 22S (EPSG:5858)", "EPSG:5858"],
  ])("GeoJSON escrito pelo ogr2ogr em %s: o crs é seguido, a menos de 1 cm do GDAL", async (_n, srs) => {
    const geojson = converterComGdal(pasta(), poligonos("Sede", "Baixada"), `${nome()}.geojson`, ["-f", "GeoJSON", "-t_srs", srs]);
    expect(readFileSync(geojson, "utf8")).toContain('"crs"');
    const r = await lerArquivoGeo([doDisco(geojson)]);
    expect(r.avisos).toEqual([]);
    const gdal = wgs84DoGdal(geojson).map((f) => poligonosDe(f.geometry));
    expect(maiorDistancia(r.zonas.map((z) => poligonosDe(z.geometry)), gdal)).toBeLessThan(0.01);
    // The collection is saved as read: read back, as a saved set or as a file, it is not converted again.
    const salvo = JSON.parse(JSON.stringify(r.featureCollection));
    for (const lido of [geometriaDoConjunto(salvo), importarZonasGeoJson(JSON.stringify(salvo))])
      expect(maiorDistancia(lido.zonas.map((z) => poligonosDe(z.geometry)), gdal)).toBeLessThan(0.01);
  });

  it("GeoJSON com um crs desconhecido: lido como está, com aviso", async () => {
    const texto = JSON.stringify({ ...poligonos("Sede"), crs: { type: "name", properties: { name: "urn:ogc:def:crs:EPSG::2000" } } });
    const r = await lerArquivoGeo([arquivo("z.geojson", new TextEncoder().encode(texto))]);
    expect(r.avisos.map((a) => a.tipo)).toEqual(["prj_aproximado"]);
  });

  it("pontos de coleta em UTM sem .prj são recusados como as zonas, com a mensagem do WGS84", async () => {
    const shp = converterComGdal(pasta(), pontos("A1", "A2"), `${nome()}.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:31983"]);
    const arquivos = partes(shp, ["prj"]).map(([n, b]) => arquivo(n, b));
    await expect(lerPontosColeta(arquivos)).rejects.toThrow("As coordenadas não parecem estar em WGS84 (lon/lat).");
  });

  it.each([
    ["zonas em shapefile com .prj", "zonas", "ESRI Shapefile", ".shp", "do arquivo .prj"],
    ["pontos em shapefile com .prj", "pontos", "ESRI Shapefile", ".shp", "do arquivo .prj"],
    ["zonas em GeoJSON com crs", "zonas", "GeoJSON", ".geojson", "(crs) do arquivo GeoJSON"],
  ] as const)("%s num sistema que não é reconhecido (LAEA Europa, EPSG:3035): a recusa diz que o sistema do arquivo não foi reconhecido", async (_n, finalidade, driver, ext, onde) => {
    const dados = finalidade === "zonas" ? poligonos("Sede") : pontos("A1");
    const caminho = converterComGdal(pasta(), dados, `${nome()}${ext}`, ["-f", driver, "-t_srs", "EPSG:3035"]);
    const arquivos = ext === ".shp" ? partes(caminho).map(([n, b]) => arquivo(n, b)) : [doDisco(caminho)];
    expect(arquivos.map((a) => a.name).some((n) => n.endsWith(".prj")) || readFileSync(caminho, "utf8").includes('"crs"')).toBe(true);
    const lido = finalidade === "zonas" ? lerArquivoGeo(arquivos) : lerPontosColeta(arquivos);
    await expect(lido).rejects.toThrowError(
      new Error(
        `As coordenadas não parecem estar em WGS84 (lon/lat), e o sistema de coordenadas ${onde} não foi reconhecido, então elas não puderam ser convertidas. Reprojete o arquivo para WGS84 ou SIRGAS 2000 (lon/lat ou UTM) antes de importar.`,
      ),
    );
  });

  const semProj4 = (wkt: string) => wkt.replace(/,\s*EXTENSION\["PROJ4","[^"]*"\]/, "");
  it.each<[string, string | null, (wkt: string) => string]>([
    ["como o ogr2ogr escreve para o shapefile (ESRI, Mercator_Auxiliary_Sphere)", null, (wkt) => wkt],
    ['em WKT1 OGC com EXTENSION["PROJ4"]', "wkt1", (wkt) => wkt],
    ["em WKT1 simples do GDAL (wkt_simple, Mercator_1SP, sem EXTENSION)", "wkt_simple", (wkt) => wkt],
    ["em WKT1 sem CT do GDAL (wkt_noct, Mercator_1SP, sem EXTENSION)", "wkt_noct", (wkt) => wkt],
    ["com o método Popular_Visualisation_Pseudo_Mercator", "wkt_simple", (wkt) => wkt.replace("Mercator_1SP", "Popular_Visualisation_Pseudo_Mercator")],
  ])(".prj de Web Mercator (EPSG:3857) %s: a menos de 1 cm do GDAL", async (_n, formato, mudar) => {
    const shp = converterComGdal(pasta(), poligonos("Sede"), `${nome()}.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:3857"]);
    const base = shp.slice(0, -4);
    if (formato) {
      const { execFileSync } = await import("node:child_process");
      writeFileSync(`${base}.prj`, mudar(execFileSync("gdalsrsinfo", ["-o", formato, "EPSG:3857"], { encoding: "utf8" }).trim()));
    }
    const r = await lerArquivoGeo(partes(shp).map(([n, b]) => arquivo(n, b)));
    expect(r.avisos).toEqual([]);
    const gdal = wgs84DoGdal(shp).map((f) => poligonosDe(f.geometry));
    expect(maiorDistancia(r.zonas.map((z) => poligonosDe(z.geometry)), gdal)).toBeLessThan(0.01);
  });

  // GDAL 3.6 reads these on the ellipsoid; their name or code says EPSG:3857, so the judge is GDAL's reading of the .prj it writes for it.
  it.each<[string, string, (wkt: string) => string]>([
    ["wkt_simple chamado \"Web Mercator\"", "wkt_simple", (wkt) => wkt.replace("WGS 84 / Pseudo-Mercator", "Web Mercator")],
    ["wkt_simple chamado \"Popular Visualisation Pseudo Mercator\"", "wkt_simple", (wkt) => wkt.replace("WGS 84 / Pseudo-Mercator", "Popular Visualisation Pseudo Mercator")],
    ...[3857, 3785, 900913].map((codigo): [string, string, (wkt: string) => string] => [
      `WKT1 sem EXTENSION, com outro nome e AUTHORITY["EPSG","${codigo}"]`,
      "wkt1",
      (wkt) => semProj4(wkt).replace("WGS 84 / Pseudo-Mercator", "Mercator").replace('AUTHORITY["EPSG","3857"]]', `AUTHORITY["EPSG","${codigo}"]]`),
    ]),
  ])(".prj de Web Mercator em %s: as posições que o GDAL lê com o .prj de EPSG:3857, a menos de 1 cm", async (_n, formato, mudar) => {
    const shp = converterComGdal(pasta(), poligonos("Sede"), `${nome()}.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:3857"]);
    const gdal = wgs84DoGdal(shp).map((f) => poligonosDe(f.geometry));
    const { execFileSync } = await import("node:child_process");
    const prj = mudar(execFileSync("gdalsrsinfo", ["-o", formato, "EPSG:3857"], { encoding: "utf8" }).trim());
    expect(prj).not.toContain("PROJ4");
    const arquivos = [...partes(shp, ["prj"]).map(([n, b]) => arquivo(n, b)), arquivo(shp.split("/").pop()!.replace(/shp$/, "prj"), new TextEncoder().encode(prj))];
    const r = await lerArquivoGeo(arquivos);
    expect(r.avisos).toEqual([]);
    expect(maiorDistancia(r.zonas.map((z) => poligonosDe(z.geometry)), gdal)).toBeLessThan(0.01);
  });

  describe("codificação dos textos da tabela", () => {
    // The en dash is in Windows-1252 only: "PIVÔ–1" in it is also valid UTF-8 (D4 96).
    const NOMES_1252 = ["PIVÔ–1", "Talhão Conceição", "Açude São José"];
    const NOMES_850 = ["PIVÔ 1", "Talhão Conceição", "Açude São José"];
    const nomes = (codificacao: string) => (codificacao === "CP850" ? NOMES_850 : NOMES_1252);
    /** A set written by GDAL in `codificacao`, with its .cpg kept or dropped and the header's code page byte set. */
    function conjunto(codificacao: string, opcoes: { cpg: boolean; ldid?: number }): { shp: string; arquivos: ArquivoEscolhido[] } {
      const shp = converterComGdal(pasta(), poligonos(...nomes(codificacao)), `${nome()}.shp`, ["-f", "ESRI Shapefile", "-lco", `ENCODING=${codificacao}`]);
      const base = shp.slice(0, -4);
      if (!opcoes.cpg) rmSync(`${base}.cpg`);
      if (opcoes.ldid !== undefined) {
        const dbf = readFileSync(`${base}.dbf`);
        dbf[29] = opcoes.ldid;
        writeFileSync(`${base}.dbf`, dbf);
      }
      return { shp, arquivos: partes(shp).map(([n, b]) => arquivo(n, b)) };
    }

    it.each([
      ["Windows-1252 com .cpg \"CP1252\"", "CP1252", { cpg: true }],
      ["CP850 com .cpg \"CP850\"", "CP850", { cpg: true }],
      ["CP850 sem .cpg, com a página 850 no cabeçalho do .dbf", "CP850", { cpg: false, ldid: 0x02 }],
      ["Windows-1252 sem .cpg, com a página 1252 no cabeçalho do .dbf", "CP1252", { cpg: false, ldid: 0x03 }],
    ])("%s: os mesmos nomes que o GDAL lê", async (_n, codificacao, opcoes) => {
      const { shp, arquivos } = conjunto(codificacao, opcoes);
      const doGdal = lerComGdal(shp).map((f) => f.properties.nome);
      const r = await lerArquivoGeo(arquivos);
      expect(doGdal).toEqual(nomes(codificacao));
      expect(r.zonas.map((z) => z.nome)).toEqual(doGdal);
    });

    it("CP850 com um .cpg que não é conhecido e a página 850 no cabeçalho: lida pela página do cabeçalho, como o GDAL a lê sem o .cpg", async () => {
      const { shp, arquivos } = conjunto("CP850", { cpg: false, ldid: 0x02 });
      const doGdal = lerComGdal(shp).map((f) => f.properties.nome);
      expect(doGdal).toEqual(NOMES_850);
      const cpg = arquivo(arquivos[0].name.replace(/\.\w+$/, ".cpg"), new TextEncoder().encode("OEM-BR"));
      const r = await lerArquivoGeo([...arquivos, cpg]);
      expect(r.zonas.map((z) => z.nome)).toEqual(doGdal);
      expect(r.avisos).toEqual([
        {
          tipo: "codificacao_desconhecida",
          mensagem: 'A codificação de texto indicada no arquivo .cpg ("OEM-BR") não é conhecida; os textos da tabela foram lidos pela página 850 do cabeçalho do .dbf.',
        },
      ]);
    });

    it("Windows-1252 sem nenhuma indicação, com um valor que por acaso é UTF-8 válido: a regra vale para a tabela inteira", async () => {
      const r = await lerArquivoGeo(conjunto("CP1252", { cpg: false }).arquivos);
      expect(r.zonas.map((z) => z.nome)).toEqual(NOMES_1252);
    });

    it("KML que declara encoding=\"ISO-8859-1\": os mesmos nomes que o GDAL lê", async () => {
      const kml = converterComGdal(pasta(), poligonos("Talhão Conceição", "Açude São José"), `${nome()}.kml`, ["-f", "KML", "-dsco", "NameField=nome"]);
      const latin1 = Buffer.from(readFileSync(kml, "utf8").replace('encoding="utf-8"', 'encoding="ISO-8859-1"'), "latin1");
      expect(latin1.toString("latin1")).toContain('encoding="ISO-8859-1"');
      const caminho = gravar(pasta(), `${nome()}.kml`, latin1);
      const doGdal = lerComGdal(caminho).map((f) => f.properties.Name);
      expect(doGdal).toEqual(["Talhão Conceição", "Açude São José"]);
      const r = await lerArquivoGeo([doDisco(caminho)]);
      expect(r.zonas.map((z) => z.nome)).toEqual(doGdal);
    });
  });

  it("KMZ do driver LIBKML do GDAL (doc.kml só com NetworkLinks para layers/*.kml): as zonas que o GDAL lê", async () => {
    const kmz = converterComGdal(pasta(), poligonos("Sede", "Baixada", "Várzea"), `${nome()}.kmz`, ["-f", "LIBKML", "--config", "LIBKML_NAME_FIELD", "nome"]);
    const doGdal = lerComGdal(kmz);
    const r = await lerZipado(kmz);
    expect(r.zonas.map((z) => z.nome)).toEqual(doGdal.map((f) => f.properties.Name));
    expect(r.zonas).toHaveLength(3);
    expect(maiorDistancia(r.zonas.map((z) => poligonosDe(z.geometry)), doGdal.map((f) => poligonosDe(f.geometry)))).toBeLessThan(0.01);
  });

  it("NetworkLink para fora do arquivo nunca é aberto: só um aviso", async () => {
    const doc = `<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document>
      <NetworkLink><Link><href>http://127.0.0.1:9/camada.kml</href></Link></NetworkLink>
      <NetworkLink><Link><href>../fora.kml</href></Link></NetworkLink>
      <NetworkLink><Link><href>layers/z.kml</href></Link></NetworkLink></Document></kml>`;
    const camada = `<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>Sede</name><Polygon><outerBoundaryIs><LinearRing><coordinates>-47,-23 -46.99,-23 -46.99,-22.99 -47,-23</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>`;
    const zip = new JSZip().file("doc.kml", doc).file("layers/z.kml", camada).file("fora.kml", camada);
    const kmz = arquivo("m.kmz", await zip.generateAsync({ type: "uint8array" }));
    const r = await lerArquivoGeo(await expandirArquivos([kmz]));
    expect(r.zonas.map((z) => z.nome)).toEqual(["Sede"]);
    expect(r.avisos.map((a) => a.tipo)).toEqual(["vinculo_ignorado", "vinculo_ignorado"]);
    expect(r.avisos[0].mensagem).toContain('"http://127.0.0.1:9/camada.kml"');
  });

  it("registros apagados do .dbf (marca \"*\") não viram zonas, como no GDAL", async () => {
    const shp = converterComGdal(pasta(), poligonos("Sede", "Apagada", "Várzea"), `${nome()}.shp`, ["-f", "ESRI Shapefile"]);
    const base = shp.slice(0, -4);
    const dbf = readFileSync(`${base}.dbf`);
    const inicio = dbf.readUInt16LE(8);
    dbf[inicio + dbf.readUInt16LE(10)] = 0x2a;
    writeFileSync(`${base}.dbf`, dbf);
    const doGdal = lerComGdal(shp).map((f) => f.properties.nome);
    expect(doGdal).toEqual(["Sede", "Várzea"]);
    const r = await lerArquivoGeo(partes(shp).map(([n, b]) => arquivo(n, b)));
    expect(r.zonas.map((z) => z.nome)).toEqual(doGdal);
  });
});
