import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import JSZip from "jszip";
import { JSDOM } from "jsdom";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { afterAll, it } from "vitest";
import { abrirNavegador } from "../../e2e/apoio/navegador";
import { exportarShapefilesDoses } from "../../web/geo/exportarShapefile";
import { importarZonasKml, importarZonasShapefile } from "../../web/geo/importar";
import { kmlMapasDose, leitorDoseCampo } from "../../web/geo/kml";
import { exportarKmzDoses } from "../../web/geo/kmz";
import { PRJ_WGS84, shapefilePoligonos } from "../../web/geo/shapefile";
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

/** Bundles the KMZ reader for the browser and runs it in headless Chromium; null when that fails. */
async function lerKmzNoChromium(bytes: Uint8Array): Promise<{ zipMs: number; kmlMs: number; zonas: number } | null> {
  try {
    const saida = join(dir, "navegador");
    await build({
      configFile: false,
      logLevel: "silent",
      build: {
        outDir: saida,
        emptyOutDir: true,
        lib: { entry: fileURLToPath(new URL("./navegador/entrada.ts", import.meta.url)), formats: ["iife"], name: "bancoGeo", fileName: () => "entrada.js" },
      },
    });
    const navegador = await abrirNavegador();
    try {
      const pagina = await navegador.contexto.newPage();
      await pagina.setContent("<!doctype html><html><body></body></html>");
      await pagina.addScriptTag({ path: join(saida, "entrada.js") });
      const base64 = Buffer.from(bytes).toString("base64");
      const medidas = [];
      for (let i = 0; i < 3; i++)
        medidas.push(
          await pagina.evaluate((b) => (globalThis as unknown as { lerKmz: (b: string) => Promise<{ zipMs: number; kmlMs: number; zonas: number }> }).lerKmz(b), base64),
        );
      medidas.sort((a, b) => a.zipMs + a.kmlMs - (b.zipMs + b.kmlMs));
      return medidas[1];
    } finally {
      await navegador.fechar();
    }
  } catch (e) {
    console.log(`  leitura do KMZ no Chromium: não medida (${e instanceof Error ? e.message.split("\n")[0] : e})`);
    return null;
  }
}

function gdal(rotulo: string, args: string[], vezes = 3): number {
  const tempos: number[] = [];
  for (let i = 0; i < vezes; i++) {
    const t = performance.now();
    try {
      // A fresh output each run: overwriting an existing KML makes GDAL read it first.
      execFileSync("ogr2ogr", args.map((a) => a.replace("{i}", String(i))), { stdio: "ignore" });
    } catch {
      console.log(`  ogr2ogr ${rotulo}: falhou`);
      return NaN;
    }
    tempos.push(performance.now() - t);
  }
  tempos.sort((a, b) => a - b);
  const ms = tempos[tempos.length >> 1];
  console.log(`  ogr2ogr ${rotulo}: ${ms.toFixed(1)} ms (mediana de ${vezes}, processo incluído)`);
  return ms;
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
  const t0 = performance.now();
  execFileSync("ogr2ogr", ["--version"], { stdio: "ignore" });
  console.log(`arquivos, 10.000 zonas (partida de um processo ogr2ogr: ${(performance.now() - t0).toFixed(1)} ms):`);

  const poligonos = z.map((x) => [x.geometry.coordinates as number[][][]]);
  const soConjunto = medir("nosso .shp/.shx/.dbf sem ZIP", () => shapefilePoligonos(poligonos, "Calcario__", z.map((x) => x.propriedades[CAMPO] as number)));
  const gdalShp = gdal("GeoJSON → shapefile", ["-f", "ESRI Shapefile", join(dir, "gdal{i}.shp"), geojson]);
  razao("escrita do conjunto (nosso sem ZIP ÷ GDAL)", soConjunto.ms, gdalShp);
  const zipShp = await medirAsync("nosso exportarShapefilesDoses (ZIP)", () => exportarShapefilesDoses(z, camada, { talhao: "Bench" }));
  const gdalZip = gdal("GeoJSON → shapefile zipado (.shp.zip)", ["-f", "ESRI Shapefile", join(dir, "gdal{i}.shp.zip"), geojson]);
  razao("escrita do ZIP de shapefile", zipShp.ms, gdalZip);

  const conjunto = soConjunto.resultado;
  writeFileSync(join(dir, "nosso.shp"), conjunto.shp);
  writeFileSync(join(dir, "nosso.shx"), conjunto.shx);
  writeFileSync(join(dir, "nosso.dbf"), conjunto.dbf);
  writeFileSync(join(dir, "nosso.prj"), PRJ_WGS84);
  const leituraShp = medir("nossa leitura do shapefile", () => importarZonasShapefile({ shp: conjunto.shp, dbf: conjunto.dbf, prj: PRJ_WGS84 }));
  const gdalLeShp = gdal("shapefile → GeoJSON em memória", ["-f", "GeoJSON", "/vsimem/x{i}.geojson", join(dir, "nosso.shp")]);
  razao("leitura do shapefile", leituraShp.ms, gdalLeShp);

  const kml = medir("nosso kmlMapasDose (texto KML)", () => kmlMapasDose(z, camada, { talhao: "Bench" }));
  const kmz = await medirAsync("nosso exportarKmzDoses (KML + ZIP)", () => exportarKmzDoses(z, camada, { talhao: "Bench" }));
  const gdalKml = gdal("GeoJSON → KML (driver KML)", ["-f", "KML", join(dir, "gdal{i}.kml"), geojson]);
  razao("escrita do KML (texto)", kml.ms, gdalKml);
  const gdalKmz = gdal("GeoJSON → KMZ (driver LIBKML)", ["-f", "LIBKML", join(dir, "gdal{i}.kmz"), geojson], 1);
  razao("escrita do KMZ", kmz.ms, gdalKmz);

  writeFileSync(join(dir, "nosso.kmz"), kmz.resultado.bytes);
  const leitor = new new JSDOM("").window.DOMParser();
  const { resultado: texto, ms: msZip } = await medirAsync("nossa leitura do KMZ: descompactar", async () => (await JSZip.loadAsync(kmz.resultado.bytes)).file("doc.kml")!.async("string"), 1);
  const { resultado: doc } = medir("nossa leitura do KMZ: DOMParser do jsdom (no aplicativo é o nativo)", () => leitor.parseFromString(texto, "text/xml"), 1);
  const { ms: msConv } = medir("nossa leitura do KMZ: importarZonasKml com o documento já lido", () => importarZonasKml(texto, { parseFromString: () => doc }), 1);
  const leituraKmz = medir("nossa leitura do KMZ inteira", () => importarZonasKml(texto, leitor), 1);
  const gdalLeKmz = gdal("KMZ → GeoJSON em memória", ["-f", "GeoJSON", "/vsimem/x{i}.geojson", join(dir, "nosso.kmz")]);
  razao("leitura do KMZ (tudo)", msZip + leituraKmz.ms, gdalLeKmz);
  razao("leitura do KMZ (sem o DOMParser do jsdom)", msZip + msConv, gdalLeKmz);
  const noNavegador = await lerKmzNoChromium(kmz.resultado.bytes);
  if (noNavegador) {
    console.log(`  nossa leitura do KMZ no Chromium (DOMParser nativo): descompactar ${noNavegador.zipMs.toFixed(1)} ms, KML ${noNavegador.kmlMs.toFixed(1)} ms (${noNavegador.zonas} zonas)`);
    razao("leitura do KMZ no Chromium", noNavegador.zipMs + noNavegador.kmlMs, gdalLeKmz);
  }
  console.log(`  (zonas lidas: shapefile ${leituraShp.resultado.zonas.length}, KMZ ${leituraKmz.resultado.zonas.length})`);
  picoRss("arquivos", rssInicial);
});
