// Our zone files against GDAL, both sides in-process and on disk: GDAL through Debian's Python
// bindings (no process start), our side as plain calls plus the disk read or write; the KMZ read
// also inside the desktop window's own engine through the host test build.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import JSZip from "jszip";
import { JSDOM } from "jsdom";
import { afterAll, it } from "vitest";
import { carregarPacote, empacotar, rodarNaJanela, servirComCors } from "../../e2e/apoio/sonda";
import { exportarShapefilesDoses } from "../../web/geo/exportarShapefile";
import { importarZonasKml, importarZonasShapefile } from "../../web/geo/importar";
import { kmlMapasDose, leitorDoseCampo } from "../../web/geo/kml";
import { exportarKmzDoses } from "../../web/geo/kmz";
import type { Zona } from "../../web/geo/tipos";
import { medir, medirAsync, picoRss, razao } from "./apoio";

const CAMPO = "Calcário (t/ha)";
const dir = mkdtempSync(join(tmpdir(), "lavrinox-bench-geo-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** 100 × 100 octagons near -23.5°, each with a dose. */
function zonas(): Zona[] {
  const lista: Zona[] = [];
  for (let i = 0; i < 100; i++)
    for (let j = 0; j < 100; j++) {
      const cx = -47 + i * 0.001;
      const cy = -23.5 + j * 0.001;
      const anel = Array.from({ length: 8 }, (_, k) => [cx + 0.0004 * Math.cos((k * Math.PI) / 4), cy + 0.0004 * Math.sin((k * Math.PI) / 4)]);
      anel.push(anel[0]);
      lista.push({ id: `z${i}-${j}`, nome: `Zona ${i * 100 + j + 1}`, geometry: { type: "Polygon", coordinates: [anel] }, propriedades: { [CAMPO]: ((i * j) % 37) / 10 } });
    }
  return lista;
}

const PYTHON_GDAL = "/usr/bin/python3";
const REFERENCIA = fileURLToPath(new URL("./gdal_referencia.py", import.meta.url));

/** GDAL in-process (median of `vezes`), or NaN with the reason printed. */
function gdal(rotulo: string, args: string[], vezes = 5): number {
  try {
    const saida = execFileSync(PYTHON_GDAL, [REFERENCIA, ...args], { encoding: "utf8", env: { ...process.env, VEZES: String(vezes) } });
    const { ms, feicoes } = JSON.parse(saida) as { ms: number; feicoes: number };
    console.log(`  GDAL ${rotulo}: ${ms.toFixed(1)} ms (mediana de ${vezes}, dentro do processo; ${feicoes} feições)`);
    return ms;
  } catch (e) {
    console.log(`  GDAL ${rotulo}: não medido (${e instanceof Error ? e.message.split("\n")[0] : e})`);
    return NaN;
  }
}

/** Our KMZ read in the desktop window's engine, median of 5; null when the window cannot run. */
async function lerKmzNaJanela(bytes: Uint8Array): Promise<{ zipMs: number; kmlMs: number; zonas: number } | null> {
  const servidor = await servirComCors({
    "/geo.js": await empacotar(fileURLToPath(new URL("../../web/geo/teste/janela.ts", import.meta.url))),
    "/zonas.kmz": bytes,
  });
  try {
    return (await rodarNaJanela(
      `${carregarPacote(`${servidor.origem}/geo.js`)}
      const medidas = [];
      for (let i = 0; i < 5; i++) medidas.push(await globalThis.geoTeste.lerKmz(${JSON.stringify(`${servidor.origem}/zonas.kmz`)}));
      medidas.sort((a, b) => a.zipMs + a.kmlMs - (b.zipMs + b.kmlMs));
      return medidas[2];`,
      600000,
    )) as { zipMs: number; kmlMs: number; zonas: number };
  } catch (e) {
    console.log(`  leitura do KMZ na janela: não medida (${e instanceof Error ? e.message.split("\n")[0] : e})`);
    return null;
  } finally {
    await servidor.fechar();
  }
}

it("10.000 zonas: shapefile e KMZ, nossos e do GDAL", async () => {
  const rssInicial = process.resourceUsage().maxRSS;
  const z = zonas();
  const camada = [{ rotulo: CAMPO, leitorDose: leitorDoseCampo(CAMPO) }];
  const geojson = join(dir, "zonas.geojson");
  writeFileSync(
    geojson,
    JSON.stringify({ type: "FeatureCollection", features: z.map((x) => ({ type: "Feature", properties: { nome: x.nome, dose: x.propriedades[CAMPO] }, geometry: x.geometry })) }),
  );
  console.log("arquivos, 10.000 zonas (GDAL: as mesmas zonas carregadas na memória antes do relógio, escritas no disco; nós: zonas na memória, arquivo escrito no disco):");

  const zipShp = await medirAsync("nosso exportarShapefilesDoses (ZIP) e gravação", async () => {
    const a = await exportarShapefilesDoses(z, camada, { talhao: "Bench" });
    writeFileSync(join(dir, "nosso.zip"), a.bytes);
    return a;
  });
  const gdalZip = gdal("escrita do shapefile zipado (.shp.zip)", ["escrever", geojson, join(dir, "gdal.shp.zip"), "ESRI Shapefile"]);
  razao("escrita do ZIP de shapefile (nosso ÷ GDAL)", zipShp.ms, gdalZip);

  const kml = medir("nosso kmlMapasDose e gravação do .kml", () => {
    const texto = kmlMapasDose(z, camada, { talhao: "Bench" }).kml;
    writeFileSync(join(dir, "nosso.kml"), texto);
    return texto;
  });
  const gdalKml = gdal("escrita do KML (driver KML)", ["escrever", geojson, join(dir, "gdal.kml"), "KML"]);
  razao("escrita do KML", kml.ms, gdalKml);
  const kmz = await medirAsync("nosso exportarKmzDoses (KML + ZIP) e gravação", async () => {
    const a = await exportarKmzDoses(z, camada, { talhao: "Bench" });
    writeFileSync(join(dir, "nosso.kmz"), a.bytes);
    return a;
  });
  const gdalKmz = gdal("escrita do KMZ (driver LIBKML)", ["escrever", geojson, join(dir, "gdal.kmz"), "LIBKML"], 1);
  razao("escrita do KMZ", kmz.ms, gdalKmz);

  const pasta = await JSZip.loadAsync(zipShp.resultado.bytes);
  const base = "bench_calcario_t_ha/bench_calcario_t_ha";
  for (const ext of ["shp", "shx", "dbf", "prj", "cpg"]) writeFileSync(join(dir, `nosso.${ext}`), await pasta.file(`${base}.${ext}`)!.async("uint8array"));
  const leituraShp = medir("nossa leitura do shapefile do disco", () =>
    importarZonasShapefile({
      shp: new Uint8Array(readFileSync(join(dir, "nosso.shp"))),
      dbf: new Uint8Array(readFileSync(join(dir, "nosso.dbf"))),
      prj: readFileSync(join(dir, "nosso.prj"), "utf8"),
    }),
  );
  const gdalLeShp = gdal("leitura do shapefile (feições, atributos e geometrias)", ["ler", join(dir, "nosso.shp")]);
  razao("leitura do shapefile", leituraShp.ms, gdalLeShp);

  const gdalLeKmz = gdal("leitura do KMZ (driver LIBKML; feições, atributos e geometrias)", ["ler", join(dir, "nosso.kmz")]);
  const naJanela = await lerKmzNaJanela(kmz.resultado.bytes);
  if (naJanela) {
    console.log(
      `  nossa leitura do KMZ na janela (WebKitGTK, DOMParser do motor; bytes já na memória): descompactar ${naJanela.zipMs.toFixed(1)} ms, KML ${naJanela.kmlMs.toFixed(1)} ms (${naJanela.zonas} zonas; mediana de 5)`,
    );
    razao("leitura do KMZ na janela", naJanela.zipMs + naJanela.kmlMs, gdalLeKmz);
  }
  const leitor = new new JSDOM("").window.DOMParser();
  const texto = new TextDecoder().decode(await (await JSZip.loadAsync(kmz.resultado.bytes)).file("doc.kml")!.async("uint8array"));
  medir("(para comparar) importarZonasKml no Node com o DOMParser do jsdom", () => importarZonasKml(texto, leitor), 1);
  picoRss("arquivos", rssInicial);
});
