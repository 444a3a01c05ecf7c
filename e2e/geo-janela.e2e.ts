// The zone readers inside the desktop window's own engine (WebKitGTK): KML documents that declare
// entities are refused before the engine's XML parser sees them, each well within a time limit;
// archives written by GDAL (KMZ, zipped shapefile set) open with the engine's own decompressor, and
// read as GDAL reads them (sets by base name, Windows-1252 tables, LIBKML layers); an entry that
// inflates past what its record states stops at once, in time and memory, as do a KML past the
// feature cap and a PDF past the page cap; the KML read straight from the text gives what the
// library gives on the engine's own XML tree.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import JSZip from "jszip";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, expect, test } from "vitest";
import type { LeituraArquivos } from "../web/geo/teste/janela";
import { converterComGdal, exigirGdal, gravar, lerBytes, lerComGdal, maiorDistancia, pastaTemporaria, poligonosDe } from "../web/geo/teste/gdal";
import { zerosDeflate, zipDeflate } from "../web/geo/teste/zipDeflate";
import { amostrarPss } from "./apoio/memoria";
import { empacotar, rodarNaJanela } from "./apoio/sonda";
import { kmlMapasDose, kmlZonas, leitorDoseCampo } from "../web/geo/kml";
import { RICO, kmlDePlacemarks, mutacoes } from "../web/geo/teste/kmlAmostras";
import type { Zona } from "../web/geo/tipos";
import { paginasIguais } from "../web/solo/fixturas/paginasIguais";
import type { LeituraPdf } from "../web/solo/teste/janela";

const ERRO_DTD = "O arquivo KML traz uma declaração DOCTYPE ou de entidades, que arquivos KML não usam; por segurança ele não foi lido.";
const risos = (niveis: number) =>
  '<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY a0 "ha">' +
  Array.from({ length: niveis }, (_, i) => `<!ENTITY a${i + 1} "${`&a${i};`.repeat(10)}">`).join("") +
  `]><kml><Document><Placemark><name>&a${niveis};</name></Placemark></Document></kml>`;
const CASOS: Record<string, string> = {
  risos: risos(8),
  quadratica: `<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY x "${"x".repeat(50000)}">]><kml><Document><Placemark><name>${"&x;".repeat(40000)}</name></Placemark></Document></kml>`,
  externa: '<?xml version="1.0"?><!DOCTYPE kml [<!ENTITY e SYSTEM "file:///etc/passwd">]><kml><Document><name>&e;</name></Document></kml>',
  normal:
    '<?xml version="1.0"?><kml xmlns="http://www.opengis.net/kml/2.2"><Document><Placemark><name>A</name><Polygon><outerBoundaryIs><LinearRing>' +
    "<coordinates>-47,-23 -46.9,-23 -46.9,-22.9 -47,-23</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>",
};

const quadrado = (lon: number, lat: number) => [[[lon, lat], [lon + 0.004, lat], [lon + 0.004, lat + 0.004], [lon, lat + 0.004], [lon, lat]]];
const ZONAS = {
  type: "FeatureCollection",
  features: [
    { type: "Feature", properties: { nome: "Zona Sul" }, geometry: { type: "Polygon", coordinates: quadrado(-51.17, -23.31) } },
    { type: "Feature", properties: { nome: "Várzea" }, geometry: { type: "Polygon", coordinates: quadrado(-51.166, -23.31) } },
  ],
};

// The web processes of a bare test page peak near 120 MB (PSS); a 300 MiB expansion shows far above this.
const MEMORIA_JANELA_MB = 300;

let pacote: string;
let arquivos: Record<string, string>;
const tmp = pastaTemporaria();
afterAll(() => tmp.limpar());
beforeAll(async () => {
  pacote = await empacotar(fileURLToPath(new URL("../web/geo/teste/janela.ts", import.meta.url)));
  arquivos = { "/geo.js": pacote, ...Object.fromEntries(Object.entries(CASOS).map(([k, v]) => [`/${k}.kml`, v])) };
});

test("KML com DOCTYPE ou entidades é recusado na janela antes do parser, em pouco tempo; um KML comum é lido", async () => {
  const resultado = (await rodarNaJanela(
    `const saida = {};
    for (const nome of ${JSON.stringify(Object.keys(CASOS))}) {
      const texto = await (await fetch("/" + nome + ".kml")).text();
      saida[nome] = globalThis.geoTeste.importarKml(texto);
    }
    return saida;`,
    arquivos,
    60000,
  )) as Record<string, { zonas?: number; erro?: string; ms: number }>;
  for (const nome of ["risos", "quadratica", "externa"]) {
    expect(resultado[nome].erro, nome).toBe(ERRO_DTD);
    expect(resultado[nome].ms, nome).toBeLessThan(1000);
  }
  expect(resultado.normal).toMatchObject({ zonas: 1 });
}, 90000);

test("KMZ e shapefile zipado escritos pelo GDAL abrem na janela; arquivos compactados cortados ou danificados são recusados em pt-BR", async () => {
  exigirGdal();
  // GDAL's own ZIP writer around its KML driver (its LIBKML driver links layers/ from doc.kml instead).
  execFileSync("ogr2ogr", ["-f", "KML", `/vsizip/${tmp.dir}/zonas.kmz/doc.kml`, gravar(tmp.dir, "zonas.geojson", JSON.stringify(ZONAS))]);
  const kmz = lerBytes(`${tmp.dir}/zonas.kmz`);
  const shp = lerBytes(converterComGdal(tmp.dir, ZONAS, "zonas.shp.zip", ["-f", "ESRI Shapefile", "-t_srs", "EPSG:31982", "-lco", "ENCODING=UTF-8"]));
  const cortado = kmz.slice(0, kmz.length - 30);
  const danificado = kmz.slice();
  danificado.fill(0xff, 60, 120);
  const resultado = (await rodarNaJanela(
    `const saida = {};
    for (const nome of ["zonas.kmz", "zonas.shp.zip", "cortado.kmz", "danificado.kmz"]) saida[nome] = await globalThis.geoTeste.lerArquivos(["/" + nome]);
    return saida;`,
    { "/geo.js": pacote, "/zonas.kmz": kmz, "/zonas.shp.zip": shp, "/cortado.kmz": cortado, "/danificado.kmz": danificado },
    60000,
  )) as Record<string, LeituraArquivos>;
  expect(resultado["zonas.kmz"]).toMatchObject({ zonas: 2, nomes: ["Zona Sul", "Várzea"], avisos: [] });
  expect(resultado["zonas.shp.zip"]).toMatchObject({ zonas: 2, nomes: ["Zona Sul", "Várzea"], avisos: [] });
  expect(resultado["cortado.kmz"].erro).toBe('Não foi possível abrir o arquivo compactado "cortado.kmz".');
  expect(resultado["danificado.kmz"].erro).toBe("O arquivo compactado está danificado ou não é um ZIP.");
}, 90000);

test("zip com dois conjuntos de shapefile, tabela Windows-1252 sem .cpg e KMZ do LIBKML: na janela, as mesmas zonas que o GDAL lê", async () => {
  exigirGdal();
  const pasta = (nome: string) => {
    mkdirSync(`${tmp.dir}/${nome}`, { recursive: true });
    return nome;
  };
  const NOMES = ["PIVÔ–1", "Talhão Conceição"];
  const zonas = { ...ZONAS, features: ZONAS.features.map((f, i) => ({ ...f, properties: { nome: NOMES[i] } })) };
  const pontos = {
    type: "FeatureCollection",
    features: [{ type: "Feature", properties: { amostra: "A1" }, geometry: { type: "Point", coordinates: [-51.168, -23.308] } }],
  };
  const shpZonas = converterComGdal(tmp.dir, zonas, `${pasta("z")}/zonas.shp`, ["-f", "ESRI Shapefile", "-t_srs", "EPSG:29192", "-lco", "ENCODING=CP1252"]);
  const shpPontos = converterComGdal(tmp.dir, pontos, `${pasta("p")}/pontos.shp`, ["-f", "ESRI Shapefile"]);
  const zip = new JSZip();
  for (const ext of ["shp", "shx", "dbf", "prj"]) zip.file(`zonas.${ext}`, lerBytes(shpZonas.replace(/shp$/, ext)));
  for (const ext of ["shp", "shx", "dbf"]) zip.file(`pontos.${ext}`, lerBytes(shpPontos.replace(/shp$/, ext)));
  const cruzado = await zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
  const caminhoKmz = converterComGdal(tmp.dir, zonas, "libkml.kmz", ["-f", "LIBKML", "--config", "LIBKML_NAME_FIELD", "nome"]);
  const kmz = lerBytes(caminhoKmz);
  const gdal = { "cruzado.zip": lerComGdal(shpZonas, undefined, ["-t_srs", "EPSG:4326"]), "libkml.kmz": lerComGdal(caminhoKmz) };
  expect(lerComGdal(shpZonas).map((f) => f.properties.nome)).toEqual(NOMES);

  const resultado = (await rodarNaJanela(
    `const saida = {};
    for (const nome of ["cruzado.zip", "libkml.kmz"]) saida[nome] = await globalThis.geoTeste.lerArquivos(["/" + nome]);
    return saida;`,
    { "/geo.js": pacote, "/cruzado.zip": cruzado, "/libkml.kmz": kmz },
    60000,
  )) as Record<string, LeituraArquivos>;
  for (const nome of ["cruzado.zip", "libkml.kmz"]) {
    const r = resultado[nome];
    expect(r, nome).toMatchObject({ zonas: 2, nomes: NOMES, avisos: [] });
    const nossos = (r.geometrias as { type: string; coordinates: unknown }[]).map(poligonosDe);
    expect(maiorDistancia(nossos, gdal[nome as keyof typeof gdal].map((f) => poligonosDe(f.geometry))), nome).toBeLessThan(0.01);
  }
}, 90000);

test("KMZ cujo doc.kml declara 64 KiB e se expande a 300 MiB: recusado na janela em pt-BR em menos de 2 s, sem a memória da expansão", async () => {
  const bomba = zipDeflate([["doc.kml", zerosDeflate(300), 64 << 10]]);
  let pss: ReturnType<typeof amostrarPss> | undefined;
  const resultado = (await rodarNaJanela(
    `const t = performance.now();
    const r = await globalThis.geoTeste.lerArquivos(["/bomba.kmz"]);
    return { ...r, total: performance.now() - t };`,
    { "/geo.js": pacote, "/bomba.kmz": bomba },
    60000,
    (janela) => (pss = amostrarPss(janela.pid, 50)),
  ).finally(() => pss?.parar())) as LeituraArquivos & { total: number };
  console.log(`bomba na janela: ${resultado.total.toFixed(0)} ms, pico do processo web ${pss!.pico().toFixed(0)} MB PSS`);
  expect(resultado.erro).toBe("O arquivo compactado está danificado ou não é um ZIP.");
  expect(resultado.total).toBeLessThan(2000);
  expect(pss!.pico()).toBeLessThan(MEMORIA_JANELA_MB);
}, 90000);

test("KML lido direto do texto na janela: as mesmas feições que a @tmcw/togeojson dá sobre a árvore do DOMParser do motor", async () => {
  exigirGdal();
  const zonas: Zona[] = ZONAS.features.map((f, i) => ({ id: `z${i}`, nome: f.properties.nome, geometry: f.geometry as Zona["geometry"], propriedades: { dose: i + 0.5 } }));
  const gdal = (args: string[]) => new TextDecoder().decode(lerBytes(converterComGdal(tmp.dir, ZONAS, `direto-${args.join("")}.kml`, args)));
  const textos = [
    RICO,
    kmlZonas(zonas, { talhao: "Talhão" }, [{ nome: "1", lon: -51.168, lat: -23.308 }]).kml,
    kmlMapasDose(zonas, [{ rotulo: "Calcário (t/ha)", leitorDose: leitorDoseCampo("dose") }]).kml,
    gdal(["-f", "KML"]),
    gdal(["-f", "LIBKML"]),
    ...mutacoes(RICO, 400, 29),
  ];
  const resultado = (await rodarNaJanela(
    `return globalThis.geoTeste.compararKml(await (await fetch("/textos.json")).json());`,
    { "/geo.js": pacote, "/textos.json": JSON.stringify(textos) },
    60000,
  )) as { direto: string | null; biblioteca: string }[];
  resultado.slice(0, 5).forEach((r, i) => expect(r.direto, `documento ${i}`).not.toBeNull());
  const lidos = resultado.filter((r) => r.direto !== null);
  for (const r of lidos) expect(r.direto).toBe(r.biblioteca);
  expect(lidos.length).toBeGreaterThan(60);
}, 90000);

/** The JSON result of `corpo` run in a window holding `arquivos`, and the peak PSS of its web processes meanwhile. */
async function medirNaJanela<T>(corpo: string, arquivos: Record<string, string | Uint8Array>): Promise<{ resultado: T; pico: number }> {
  let pss: ReturnType<typeof amostrarPss> | undefined;
  const resultado = (await rodarNaJanela(corpo, arquivos, 60000, (janela) => (pss = amostrarPss(janela.pid, 50))).finally(() => pss?.parar())) as T;
  return { resultado, pico: pss!.pico() };
}

test("KML de 100.000 placemarks: recusado na janela em pt-BR em menos de 3 s, sem a memória de lê-lo", async () => {
  // A small file read first: only the refusal is timed.
  const { resultado, pico } = await medirNaJanela<LeituraArquivos & { total: number }>(
    `await globalThis.geoTeste.lerArquivos(["/normal.kml"]);
    const t = performance.now();
    const r = await globalThis.geoTeste.lerArquivos(["/grande.kml"]);
    return { ...r, total: performance.now() - t };`,
    { "/geo.js": pacote, "/normal.kml": CASOS.normal, "/grande.kml": kmlDePlacemarks(100000) },
  );
  console.log(`100.000 placemarks na janela: ${resultado.total.toFixed(0)} ms, pico do processo web ${pico.toFixed(0)} MB PSS`);
  expect(resultado.erro).toBe("O arquivo tem 100.000 feições, mais que o máximo de 20.000; divida-o em arquivos menores.");
  expect(resultado.total).toBeLessThan(3000);
  expect(pico).toBeLessThan(MEMORIA_JANELA_MB);
}, 90000);

test("PDF de 5.000 páginas: recusado na janela em pt-BR em menos de 3 s, sem a memória de lê-lo", async () => {
  const solo = await empacotar(fileURLToPath(new URL("../web/solo/teste/janela.ts", import.meta.url)));
  // A one-page PDF read first: the library's first load is not timed.
  const { resultado, pico } = await medirNaJanela<LeituraPdf>(
    `await globalThis.soloTeste.lerPdf("/uma.pdf");
    return await globalThis.soloTeste.lerPdf("/longo.pdf");`,
    { "/solo.js": solo, "/uma.pdf": paginasIguais(1), "/longo.pdf": paginasIguais(5000) },
  );
  console.log(`PDF de 5.000 páginas na janela: ${resultado.ms.toFixed(0)} ms, pico do processo web ${pico.toFixed(0)} MB PSS`);
  expect(resultado.erro).toBe("O PDF tem 5.000 páginas, mais que as 200 que um laudo pode ter; carregue só o laudo.");
  expect(resultado.ms).toBeLessThan(3000);
  expect(pico).toBeLessThan(MEMORIA_JANELA_MB);
}, 90000);
