// Times and bytes read of the imagery pipeline for a 100 ha field, next to the
// same work run in one Python process with GDAL and numpy (referencia.py) over
// the same catalogue and band files: on both sides the catalogue search, the
// series of dates and the composite; the start-up of each is measured apart.
// The scenes: one of them with reflectance offsets (a different one per band),
// one date over two neighbouring tiles, all in one UTM zone.
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, it } from "vitest";
import { esperar, iniciarServico, pararEApagar, registrar } from "../../servico/testes/apoio";
import { iniciarCatalogoStac, poligonoWgs84, type CatalogoStac, type CenaFixture } from "../../servico/testes/apoio/catalogo-stac";
import { mesesAntes } from "../../servico/testes/apoio/imagens";

// 1 km × 1 km inside a 20 km × 20 km tile (UTM 22 S), like a field inside a Sentinel-2 tile.
const CAMPO: [number, number][] = [[500000, 8340000], [501000, 8340000], [501000, 8341000], [500000, 8341000]];
const TILE: CenaFixture["extensao"] = [490000, 8330000, 510000, 8350000];
// Two neighbouring tiles of one date that split the field at x = 500 400.
const OESTE: CenaFixture["extensao"] = [490000, 8330000, 500400, 8350000];
const LESTE: CenaFixture["extensao"] = [500400, 8330000, 510000, 8350000];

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
  // Processed with reflectance offsets, each band its own.
  {
    id: "seca", data: "2000-01-01", extensao: TILE, vermelho: ruido(3, 1500, 2500), infravermelho: ruido(4, 2000, 3000), scl: () => 5,
    deslocamento: -0.1, deslocamentoInfravermelho: -0.05,
  },
  // Clouds over the northern 70 % of the field.
  { id: "nuvens", data: "2000-01-01", extensao: TILE, vermelho: ruido(5, 600, 1200), infravermelho: ruido(6, 2500, 4500), scl: (_x, y) => (y > 8340300 ? 9 : 4) },
];

const LADRILHOS: CenaFixture[] = [
  { id: "oeste", data: "2000-01-01", extensao: OESTE, vermelho: ruido(7, 600, 1200), infravermelho: ruido(8, 2500, 4500), scl: () => 4 },
  { id: "leste", data: "2000-01-01", extensao: LESTE, vermelho: ruido(9, 1500, 2500), infravermelho: ruido(10, 2000, 3000), scl: () => 4 },
];

function dia(n: number) {
  return new Date(Date.now() - n * 86400000).toISOString().slice(0, 10);
}

/** One pass every 5 days over `meses` months, cycling through the base scenes; the newest over two tiles. */
function cenas(meses: number): CenaFixture[] {
  const lista: CenaFixture[] = LADRILHOS.map((l, i) => ({ ...l, id: `S2B_22L${"GH"[i]}H_${dia(3).replaceAll("-", "")}`, data: dia(3), arquivosDe: l.id }));
  for (let d = 8, i = 0; d < meses * 30.4; d += 5, i++) {
    const base = BASES[i % BASES.length];
    lista.push({ ...base, id: `S2B_22LGH_${dia(d).replaceAll("-", "")}`, data: dia(d), arquivosDe: base.id });
  }
  return lista;
}

let cat: CatalogoStac;
beforeAll(async () => {
  cat = await iniciarCatalogoStac({ cenas: [...[...BASES, ...LADRILHOS].map((b) => ({ ...b, data: dia(2000) })), ...cenas(36)] });
});
afterAll(async () => {
  await cat?.parar();
});

// Pause between calls while the service is still filling; the time spent in
// pauses is counted apart.
const PAUSA_MS = 5;
async function ate<T>(pedir: () => Promise<T>, pronto: (r: T) => boolean) {
  let espera = 0;
  let consultas = 0;
  for (;;) {
    const r = await pedir();
    consultas++;
    if (pronto(r)) return { r, espera, consultas };
    const t = performance.now();
    await esperar(PAUSA_MS);
    espera += performance.now() - t;
  }
}

interface Grade {
  largura: number;
  altura: number;
  bbox: number[];
  valores: (number | null)[];
}

async function nosso(meses: number, fios: number) {
  const t0 = performance.now();
  const svc = await iniciarServico({ args: [...cat.argsServico(), "--fios-imagens", String(fios), "--silencioso"] });
  const arranque = performance.now() - t0;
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
    const t1 = performance.now();
    const serie = await ate(() => api.monitoring.serie.query({ fieldId, meses }), (r: any) => !r.preenchendo);
    const msSerie = performance.now() - t1;
    const comp = await ate(() => api.zones.ndviComposite.mutate({ contorno, meses: Math.max(meses, 6), fieldId }), (r: any) => !r.preenchendo);
    const ms = performance.now() - t1;
    return {
      arranque, ms, msSerie, msComposicao: ms - msSerie, bytes: cat.bytesArquivos(), pedidos: cat.arquivos.length,
      msEspera: serie.espera + comp.espera, consultas: serie.consultas + comp.consultas,
      pontos: (serie.r as any).pontos as { data: string; ndviMedio: number }[], grade: comp.r as Grade,
    };
  } finally {
    await pararEApagar(svc);
  }
}

async function referencia(meses: number, grade: Grade, vias: number) {
  const fim = new Date().toISOString().slice(0, 10);
  const entrada = {
    grade: { largura: grade.largura, altura: grade.altura, bbox: grade.bbox },
    contorno: poligonoWgs84(CAMPO),
    catalogo: cat.url,
    colecao: "sentinel-2-l2a",
    inicio: mesesAntes(fim, Math.max(meses, 6)),
    fim,
    vias,
  };
  cat.zerarContagem();
  const t0 = performance.now();
  const saida = await new Promise<string>((resolve, reject) => {
    // Debian's Python, where python3-gdal and python3-numpy live.
    const p = spawn("/usr/bin/python3", [fileURLToPath(new URL("./referencia.py", import.meta.url))], {
      env: { ...process.env, GDAL_HTTP_MERGE_CONSECUTIVE_RANGES: "YES" },
    });
    let texto = "";
    let erros = "";
    p.stdout.on("data", (b) => (texto += b));
    p.stderr.on("data", (b) => (erros += b));
    p.on("exit", (codigo) => (codigo === 0 ? resolve(texto) : reject(new Error(erros))));
    p.stdin.end(JSON.stringify(entrada));
  });
  const total = performance.now() - t0;
  const r = JSON.parse(saida) as {
    inicio: number; busca: number; datas: number; composicao_s: number; pipeline: number; cenas: number;
    datas_limpas: { data: string; ndviMedio: number }[]; composicao: (number | null)[];
  };
  return {
    ...r,
    arranque: total - r.pipeline * 1000,
    ms: r.pipeline * 1000,
    msSerie: (r.busca + r.datas) * 1000,
    msComposicao: r.composicao_s * 1000,
    bytes: cat.bytesArquivos(),
    pedidos: cat.arquivos.length,
  };
}

/** The largest difference between the service's answers and the reference's, and how many differ. */
function comparar(nos: Awaited<ReturnType<typeof nosso>>, ref: Awaited<ReturnType<typeof referencia>>) {
  const porData = new Map(ref.datas_limpas.map((d) => [d.data, d.ndviMedio]));
  let datas = 0;
  let faltam = nos.pontos.length !== ref.datas_limpas.length ? Math.abs(nos.pontos.length - ref.datas_limpas.length) : 0;
  for (const p of nos.pontos) {
    const r = porData.get(p.data);
    if (r === undefined) faltam++;
    else datas = Math.max(datas, Math.abs(r - p.ndviMedio));
  }
  let celulas = 0;
  let diferentes = 0;
  nos.grade.valores.forEach((v, i) => {
    const r = ref.composicao[i] ?? null;
    if ((v === null) !== (r === null)) diferentes++;
    else if (v !== null && r !== null) celulas = Math.max(celulas, Math.abs(v - r));
  });
  return { datas, faltam, celulas, diferentes };
}

const mb = (b: number) => (b / 1048576).toFixed(2) + " MiB";
const s = (ms: number) => (ms / 1000).toFixed(2) + " s";

for (const meses of [12, 36]) {
  it(`${meses} meses`, async () => {
    const linhas: string[] = [];
    let grade: Grade | undefined;
    // One reading thread next to one lane, then four for the field's
    // organisation (the service gives one organisation half of its threads).
    for (const [fios, vias] of [[1, 1], [8, 4]]) {
      const nos = await nosso(meses, fios);
      grade = nos.grade;
      const ref = await referencia(meses, grade, vias);
      const d = comparar(nos, ref);
      linhas.push(
        `  ${vias} via(s): lavrinox-servico ${s(nos.ms)} = série ${s(nos.msSerie)} + composição ${s(nos.msComposicao)} (arranque ${s(nos.arranque)}; nisso, pausas de ${PAUSA_MS} ms entre ${nos.consultas} consultas: ${s(nos.msEspera)}), ${mb(nos.bytes)} em ${nos.pedidos} pedidos, ${nos.pontos.length} passagens limpas`,
        `             GDAL + numpy num processo: ${s(ref.ms)} = série ${s(ref.msSerie)} (busca ${s(ref.busca * 1000)}) + composição ${s(ref.msComposicao)} (arranque ${s(ref.arranque)}, importações ${s(ref.inicio * 1000)}), ${mb(ref.bytes)} em ${ref.pedidos} pedidos (${ref.cenas} cenas)`,
        `             razão nosso / referência: tempo ${(nos.ms / ref.ms).toFixed(2)}×, bytes ${(nos.bytes / ref.bytes).toFixed(2)}×; diferença máxima: datas ${d.datas.toFixed(4)} (${d.faltam} a mais ou a menos), composição ${d.celulas.toFixed(4)} (${d.diferentes} células com e sem valor)`,
      );
    }
    console.log(`imagens: talhão de 100 ha, ${meses} meses, grade ${grade!.largura}×${grade!.altura}\n` + linhas.join("\n"));
  });
}
