// Times and bytes read of the imagery pipeline for a 100 ha field, next to
// the same work done scene by scene with GDAL's command-line tools.
import { execFile } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, it } from "vitest";
import { esperar, iniciarServico, pararEApagar, registrar } from "../../servico/testes/apoio";
import { iniciarCatalogoStac, poligonoWgs84, type CatalogoStac, type CenaFixture } from "../../servico/testes/apoio/catalogo-stac";

const exec = promisify(execFile);

// 1 km × 1 km inside a 20 km × 20 km tile (UTM 22 S), like a field inside a Sentinel-2 tile.
const CAMPO: [number, number][] = [[500000, 8340000], [501000, 8340000], [501000, 8341000], [500000, 8341000]];
const TILE: CenaFixture["extensao"] = [490000, 8330000, 510000, 8350000];

/** Reflectance-like noise, repeatable. */
function ruido(semente: number, de: number, ate: number) {
  return (x: number, y: number) => {
    let h = (Math.floor(x) * 73856093) ^ (Math.floor(y) * 19349663) ^ semente;
    h = Math.imul(h ^ (h >>> 13), 0x5bd1e995);
    return de + (((h ^ (h >>> 15)) >>> 0) % (ate - de));
  };
}

const BASES: CenaFixture[] = [
  { id: "limpa", data: "2000-01-01", extensao: TILE, vermelho: ruido(1, 600, 1200), infravermelho: ruido(2, 2500, 4500), scl: () => 4 },
  { id: "seca", data: "2000-01-01", extensao: TILE, vermelho: ruido(3, 1500, 2500), infravermelho: ruido(4, 2000, 3000), scl: () => 5 },
  // Clouds over the northern 70 % of the field.
  { id: "nuvens", data: "2000-01-01", extensao: TILE, vermelho: ruido(5, 600, 1200), infravermelho: ruido(6, 2500, 4500), scl: (_x, y) => (y > 8340300 ? 9 : 4) },
];

function dia(n: number) {
  return new Date(Date.now() - n * 86400000).toISOString().slice(0, 10);
}

/** One pass every 5 days over `meses` months, cycling through the base scenes. */
function cenas(meses: number): CenaFixture[] {
  const lista: CenaFixture[] = [];
  for (let d = 3; d < meses * 30.4; d += 5) {
    const base = BASES[lista.length % BASES.length];
    lista.push({ ...base, id: `S2B_22LGH_${dia(d).replaceAll("-", "")}`, data: dia(d), arquivosDe: base.id });
  }
  return lista;
}

let cat: CatalogoStac;
const pasta = mkdtempSync(path.join(tmpdir(), "lavrinox-bench-imagens-"));
beforeAll(async () => {
  cat = await iniciarCatalogoStac({ cenas: [...BASES.map((b) => ({ ...b, data: dia(2000) })), ...cenas(36)] });
});
afterAll(async () => {
  await cat?.parar();
  rmSync(pasta, { recursive: true, force: true });
});

async function nosso(meses: number, fios: number) {
  const svc = await iniciarServico({ args: [...cat.argsServico(), "--fios-imagens", String(fios), "--silencioso"] });
  try {
    const dono = await registrar(svc.url);
    const api = dono.api;
    await api.producers.create.mutate({ nome: "P" });
    const producerId = (await api.producers.list.query())[0].id;
    await api.farms.create.mutate({ producerId, nome: "F" });
    const farmId = (await api.farms.list.query())[0].id;
    const contorno = poligonoWgs84(CAMPO);
    await api.fields.create.mutate({ farmId, nome: "T", geojson: contorno });
    const fieldId = (await api.fields.list.query())[0].id;
    cat.zerarContagem();
    const t0 = performance.now();
    let s: any;
    do {
      s = await api.monitoring.serie.query({ fieldId, meses });
      if (s.preenchendo) await esperar(20);
    } while (s.preenchendo);
    const ms = performance.now() - t0;
    const bytes = cat.bytesArquivos();
    const pedidos = cat.arquivos.length;
    const t1 = performance.now();
    const r = await api.zones.ndviComposite.mutate({ contorno, meses: Math.max(meses, 6), fieldId });
    const msComposicao = performance.now() - t1;
    return { ms, bytes, pedidos, passagens: s.pontos.length, grade: r, msComposicao };
  } finally {
    await pararEApagar(svc);
  }
}

/**
 * gdalwarp of the three bands onto the same grid and outline, then gdal_calc.py
 * for the mask and NDVI, scene by scene in `vias` lanes at once.
 */
async function referencia(meses: number, grade: { largura: number; altura: number; bbox: number[] }, vias: number) {
  const contorno = path.join(pasta, "campo.geojson");
  writeFileSync(contorno, JSON.stringify({ type: "FeatureCollection", features: [{ type: "Feature", properties: {}, geometry: poligonoWgs84(CAMPO) }] }));
  const env = { ...process.env, GDAL_DISABLE_READDIR_ON_OPEN: "EMPTY_DIR", GDAL_PAM_ENABLED: "NO" };
  const lista = cenas(meses).filter((c) => c.data >= dia(meses * 30.4));
  cat.zerarContagem();
  const t0 = performance.now();
  const fila = [...lista];
  const via = async () => {
    for (let c = fila.shift(); c; c = fila.shift()) await cena(c);
  };
  const cena = async (c: CenaFixture) => {
    const saida = (b: string) => path.join(pasta, `${c.id}_${b}.tif`);
    for (const b of ["B04", "B08", "SCL"])
      await exec("gdalwarp", ["-q", "-overwrite", "-t_srs", "EPSG:4326", "-te", ...grade.bbox.map(String),
        "-ts", String(grade.largura), String(grade.altura), "-r", "near", "-cutline", contorno,
        `/vsicurl/${cat.url}/cogs/${c.id}/${b}.tif`, saida(b)], { env });
    await exec("gdal_calc.py", ["--quiet", "--overwrite", "-A", saida("B04"), "-B", saida("B08"), "-C", saida("SCL"),
      "--type=Float32", "--NoDataValue=-9999", "--outfile", saida("NDVI"),
      "--calc=where(((C==4)|(C==5)|(C==6))&(A>0)&(B>0),(B*1.0-A)/(B*1.0+A),-9999)"], { env });
    for (const b of ["B04", "B08", "SCL", "NDVI"]) rmSync(saida(b), { force: true });
  };
  await Promise.all(Array.from({ length: vias }, via));
  return { ms: performance.now() - t0, bytes: cat.bytesArquivos(), pedidos: cat.arquivos.length, cenas: lista.length };
}

const mb = (b: number) => (b / 1048576).toFixed(2) + " MiB";

const s = (ms: number) => (ms / 1000).toFixed(2) + " s";

for (const meses of [12, 36]) {
  it(`${meses} meses`, async () => {
    const linhas: string[] = [];
    let grade: any;
    // The service with one reading thread next to one lane of the tools, then
    // four and four (only four over 36 months: one lane of the tools takes long).
    for (const fios of meses === 12 ? [1, 4] : [4]) {
      const nos = await nosso(meses, fios);
      grade = nos.grade;
      const ref = await referencia(meses, grade, fios);
      linhas.push(
        `  ${fios} fio(s): lavrinox-servico ${s(nos.ms)}, ${mb(nos.bytes)} em ${nos.pedidos} pedidos, ${nos.passagens} passagens limpas (composição depois: ${nos.msComposicao.toFixed(0)} ms)`,
        `             gdalwarp ×3 + gdal_calc.py por cena: ${s(ref.ms)}, ${mb(ref.bytes)} em ${ref.pedidos} pedidos (${ref.cenas} cenas)`,
        `             razão nosso / referência: tempo ${(nos.ms / ref.ms).toFixed(2)}×, bytes ${(nos.bytes / ref.bytes).toFixed(2)}×`,
      );
    }
    console.log(`imagens: talhão de 100 ha, ${meses} meses, grade ${grade.largura}×${grade.altura}\n` + linhas.join("\n"));
  });
}
