// A loopback STAC catalogue of Sentinel-2-like scenes, for the service suite,
// the benchmarks and the end-to-end tests. The scenes' bands are
// cloud-optimised GeoTIFFs made with GDAL (Python bindings) when the catalogue
// starts, and are served with HTTP range requests.
//
//   const cat = await iniciarCatalogoStac({ cenas });
//   iniciarServico({ args: cat.argsServico() });   // --catalogo-imagens ... --hosts-imagens ...
//   ...
//   await cat.parar();
import { execFileSync } from "node:child_process";
import { createReadStream, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { Socket } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

/** UTM zone 22 S: central Brazil. */
export const EPSG_PADRAO = 32722;

/** Value of a band at the centre (x, y) of a cell, in the scene's UTM metres; 0 is no data. */
export type Valor = (x: number, y: number) => number;

export interface CenaFixture {
  id: string;
  /** YYYY-MM-DD */
  data: string;
  /** Whole-scene cloud cover (%); 10 when absent. */
  nuvens?: number;
  /** raster:bands offset of red and near-infrared (0 when absent). */
  deslocamento?: number;
  /** raster:bands offset of near-infrared when it differs from red's. */
  deslocamentoInfravermelho?: number;
  /** Extent in UTM metres [x0, y0, x1, y1]; multiples of 20. */
  extensao: [number, number, number, number];
  vermelho: Valor;
  infravermelho: Valor;
  scl: Valor;
  /** Serve the band files of this other scene (its own values and extent are then not used). */
  arquivosDe?: string;
}

export interface OpcoesCatalogo {
  cenas: CenaFixture[];
  epsg?: number;
  /** Delay before each band-file answer (ms). */
  atrasoArquivosMs?: number;
  /** Delay before each search answer (ms). */
  atrasoBuscaMs?: number;
  /** Band addresses point here instead of at the catalogue itself. */
  baseArquivos?: string;
  /** Items per page at most (the request's limit otherwise). */
  porPagina?: number;
  /** Items per page whatever the request's limit (a catalogue that ignores it). */
  paginaFixa?: number;
  /** Every item whatever the period asked for (a catalogue that ignores `datetime`). */
  semFiltroDePeriodo?: boolean;
  /** Bytes of padding in each search answer (a catalogue whose pages are huge). */
  enchimentoBytes?: number;
  /** Search answers carry a Content-Length (else they are sent chunked). */
  comTamanho?: boolean;
}

export interface PedidoArquivo {
  metodo: string;
  caminho: string;
  range?: string;
}

export interface CatalogoStac {
  url: string;
  /** Bodies of the searches received. */
  buscas: any[];
  arquivos: PedidoArquivo[];
  /** Bytes of band files sent (bodies only). */
  bytesArquivos(): number;
  zerarContagem(): void;
  /** The next `vezes` band-file requests whose path matches answer `status` instead (0 ends a rule). */
  falhar(caminho: RegExp, vezes: number, status?: number): void;
  /** The next `vezes` searches answer `status` instead (they are still counted in `buscas`). */
  falharBusca(vezes: number, status?: number): void;
  /** Service flags that point it at this catalogue. */
  argsServico(): string[];
  parar(): Promise<void>;
}

// ---------------------------------------------------------------- coordinates

/** UTM (x, y) pairs to [longitude, latitude], with gdaltransform. */
export function utmParaWgs84(pontos: [number, number][], epsg = EPSG_PADRAO): [number, number][] {
  const saida = execFileSync(
    "gdaltransform",
    ["-s_srs", `EPSG:${epsg}`, "-t_srs", "EPSG:4326", "-output_xy"],
    { input: pontos.map((p) => p.join(" ")).join("\n") + "\n", maxBuffer: 256 << 20 },
  ).toString();
  return saida
    .trim()
    .split("\n")
    .map((l) => l.trim().split(/\s+/).map(Number) as [number, number]);
}

/** A polygon given in UTM metres as a WGS84 GeoJSON Polygon. */
export function poligonoWgs84(anel: [number, number][], epsg = EPSG_PADRAO) {
  const fechado = [...anel, anel[0]];
  return { type: "Polygon", coordinates: [utmParaWgs84(fechado, epsg)] };
}

// ---------------------------------------------------------------- band files

interface BandaBruta {
  arquivo: string;
  bruto: string;
  largura: number;
  altura: number;
  x0: number;
  y1: number;
  passo: number;
  tipo: "UInt16" | "Byte";
  epsg: number;
}

function bandaBruta(arquivo: string, ext: number[], passo: number, valor: Valor, tipo: BandaBruta["tipo"], epsg: number): BandaBruta {
  const [x0, y0, x1, y1] = ext;
  const largura = Math.round((x1 - x0) / passo);
  const altura = Math.round((y1 - y0) / passo);
  const valores = tipo === "Byte" ? new Uint8Array(largura * altura) : new Uint16Array(largura * altura);
  for (let l = 0; l < altura; l++)
    for (let c = 0; c < largura; c++) valores[l * largura + c] = Math.round(valor(x0 + (c + 0.5) * passo, y1 - (l + 0.5) * passo));
  const bruto = arquivo.replace(/\.tif$/, ".bin");
  writeFileSync(bruto, Buffer.from(valores.buffer));
  return { arquivo, bruto, largura, altura, x0, y1, passo, tipo, epsg };
}

/** Writes the three band files of each scene under `pasta/<id>/`, with GDAL. */
export function gravarCenas(pasta: string, cenas: CenaFixture[], epsg = EPSG_PADRAO) {
  const bandas: BandaBruta[] = [];
  for (const cena of cenas) {
    const dir = path.join(pasta, cena.id);
    mkdirSync(dir, { recursive: true });
    bandas.push(
      bandaBruta(path.join(dir, "B04.tif"), cena.extensao, 10, cena.vermelho, "UInt16", epsg),
      bandaBruta(path.join(dir, "B08.tif"), cena.extensao, 10, cena.infravermelho, "UInt16", epsg),
      bandaBruta(path.join(dir, "SCL.tif"), cena.extensao, 20, cena.scl, "Byte", epsg),
    );
  }
  // Debian's Python, where python3-gdal lives.
  execFileSync("/usr/bin/python3", [fileURLToPath(new URL("./gerar_cenas.py", import.meta.url))], {
    input: JSON.stringify(bandas),
  });
  for (const b of bandas) rmSync(b.bruto);
}

// ---------------------------------------------------------------- catalogue

function bboxGeometria(g: any): [number, number, number, number] {
  let w = Infinity, s = Infinity, e = -Infinity, n = -Infinity;
  const visitar = (c: any) => {
    if (typeof c[0] === "number") {
      w = Math.min(w, c[0]); e = Math.max(e, c[0]); s = Math.min(s, c[1]); n = Math.max(n, c[1]);
    } else c.forEach(visitar);
  };
  visitar(g.coordinates);
  return [w, s, e, n];
}

function cantos(cena: CenaFixture): [number, number][] {
  const [x0, y0, x1, y1] = cena.extensao;
  return [[x0, y0], [x1, y0], [x1, y1], [x0, y1], [x0, y0]];
}

function item(cena: CenaFixture, anel: [number, number][], base: string, epsg: number) {
  const bbox = bboxGeometria({ coordinates: anel });
  const refl = (offset: number) => [{ nodata: 0, data_type: "uint16", spatial_resolution: 10, scale: 0.0001, offset }];
  const tipo = "image/tiff; application=geotiff; profile=cloud-optimized";
  return {
    type: "Feature",
    stac_version: "1.0.0",
    id: cena.id,
    collection: "sentinel-2-l2a",
    bbox,
    geometry: { type: "Polygon", coordinates: [anel] },
    properties: { datetime: `${cena.data}T13:42:19.024000Z`, "eo:cloud_cover": cena.nuvens ?? 10, platform: "sentinel-2b", "proj:epsg": epsg },
    assets: {
      red: { href: `${base}/cogs/${cena.id}/B04.tif`, type: tipo, roles: ["data"], "raster:bands": refl(cena.deslocamento ?? 0) },
      nir: {
        href: `${base}/cogs/${cena.id}/B08.tif`,
        type: tipo,
        roles: ["data"],
        "raster:bands": refl(cena.deslocamentoInfravermelho ?? cena.deslocamento ?? 0),
      },
      scl: { href: `${base}/cogs/${cena.id}/SCL.tif`, type: tipo, roles: ["data"], "raster:bands": [{ nodata: 0, data_type: "uint8", spatial_resolution: 20 }] },
    },
    links: [],
  };
}

function cruza(a: number[], b: number[]) {
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

function lerCorpo(req: IncomingMessage): Promise<string> {
  return new Promise((resolve) => {
    let t = "";
    req.on("data", (b) => (t += b));
    req.on("end", () => resolve(t));
  });
}

function ouvir(servidor: Server): Promise<string> {
  return new Promise((resolve) =>
    servidor.listen(0, "127.0.0.1", () => {
      const a = servidor.address() as { port: number };
      resolve(`http://127.0.0.1:${a.port}`);
    }),
  );
}

function fechar(servidor: Server, conexoes: Set<Socket>): Promise<void> {
  for (const s of conexoes) s.destroy();
  return new Promise((resolve) => servidor.close(() => resolve()));
}

function acompanhar(servidor: Server) {
  const conexoes = new Set<Socket>();
  servidor.on("connection", (s) => {
    conexoes.add(s);
    s.on("close", () => conexoes.delete(s));
  });
  return conexoes;
}

export async function iniciarCatalogoStac(opcoes: OpcoesCatalogo): Promise<CatalogoStac> {
  const epsg = opcoes.epsg ?? EPSG_PADRAO;
  const pasta = mkdtempSync(path.join(tmpdir(), "lavrinox-stac-"));
  gravarCenas(pasta, opcoes.cenas.filter((c) => !c.arquivosDe), epsg);
  const apelidos = new Map(opcoes.cenas.filter((c) => c.arquivosDe).map((c) => [c.id, c.arquivosDe!]));
  const buscas: any[] = [];
  const arquivos: PedidoArquivo[] = [];
  let bytes = 0;
  let url = "";
  const falhas: { caminho: RegExp; vezes: number; status: number }[] = [];
  const falhaDeBusca = { vezes: 0, status: 503 };
  let itens: any[] = [];

  async function buscar(req: IncomingMessage, res: ServerResponse) {
    const corpo = JSON.parse((await lerCorpo(req)) || "{}");
    buscas.push(corpo);
    if (falhaDeBusca.vezes > 0) {
      falhaDeBusca.vezes--;
      return void res.writeHead(falhaDeBusca.status, { "content-type": "application/json" }).end('{"code":"Falha"}');
    }
    if (opcoes.atrasoBuscaMs) await new Promise((r) => setTimeout(r, opcoes.atrasoBuscaMs));
    const [de, ate] = String(corpo.datetime ?? "../..").split("/");
    const area = corpo.intersects ? bboxGeometria(corpo.intersects) : corpo.bbox;
    const todos = itens
      .filter((i) => !corpo.collections || corpo.collections.includes(i.collection))
      .filter((i) => opcoes.semFiltroDePeriodo || ((de === ".." || i.properties.datetime >= de) && (ate === ".." || i.properties.datetime <= ate)))
      .filter((i) => !area || cruza(i.bbox, area))
      .sort((a, b) => (a.properties.datetime < b.properties.datetime ? 1 : -1));
    const limite = opcoes.paginaFixa ?? Math.min(corpo.limit ?? 10, opcoes.porPagina ?? Infinity);
    const inicio = Number(corpo.next ?? 0);
    const pagina = todos.slice(inicio, inicio + limite);
    const links: any[] = [{ rel: "self", href: `${url}/search`, method: "POST" }];
    if (inicio + limite < todos.length)
      links.push({ rel: "next", href: `${url}/search`, method: "POST", body: { next: String(inicio + limite) }, merge: true });
    const enchimento = opcoes.enchimentoBytes ? { "lavrinox:enchimento": "x".repeat(opcoes.enchimentoBytes) } : {};
    const texto = JSON.stringify({ type: "FeatureCollection", features: pagina, links, numberMatched: todos.length, ...enchimento });
    res.writeHead(200, { "content-type": "application/geo+json", ...(opcoes.comTamanho ? { "content-length": Buffer.byteLength(texto) } : {}) });
    res.end(texto);
  }

  function servirArquivo(req: IncomingMessage, res: ServerResponse, caminho: string) {
    const [id, ...resto] = caminho.slice("/cogs/".length).split("/");
    const arquivo = path.join(pasta, path.normalize([apelidos.get(id) ?? id, ...resto].join("/")));
    if (!arquivo.startsWith(pasta + path.sep)) return void res.writeHead(404).end();
    let tamanho: number;
    try {
      tamanho = statSync(arquivo).size;
    } catch {
      return void res.writeHead(404).end();
    }
    const range = req.headers.range;
    arquivos.push({ metodo: req.method ?? "", caminho, range });
    const falha = falhas.find((f) => f.vezes > 0 && f.caminho.test(caminho));
    if (falha) {
      falha.vezes--;
      return void res.writeHead(falha.status, { "content-length": 0 }).end();
    }
    const base = { "accept-ranges": "bytes", "content-type": "image/tiff" };
    if (req.method === "HEAD") return void res.writeHead(200, { ...base, "content-length": tamanho }).end();
    const m = range ? /^bytes=(\d+)-(\d*)$/.exec(range) : null;
    if (m) {
      const de = Number(m[1]);
      const ate = Math.min(m[2] ? Number(m[2]) : tamanho - 1, tamanho - 1);
      if (de >= tamanho) return void res.writeHead(416, { "content-range": `bytes */${tamanho}` }).end();
      bytes += ate + 1 - de;
      res.writeHead(206, { ...base, "content-range": `bytes ${de}-${ate}/${tamanho}`, "content-length": ate + 1 - de });
      return void createReadStream(arquivo, { start: de, end: ate }).pipe(res);
    }
    bytes += tamanho;
    res.writeHead(200, { ...base, "content-length": tamanho });
    createReadStream(arquivo).pipe(res);
  }

  const servidor = createServer((req, res) => {
    const caminho = new URL(req.url ?? "/", "http://x").pathname;
    if (req.method === "POST" && caminho === "/search") return void buscar(req, res);
    if (caminho.startsWith("/cogs/")) {
      const atraso = opcoes.atrasoArquivosMs ?? 0;
      if (atraso > 0) return void setTimeout(() => servirArquivo(req, res, caminho), atraso);
      return servirArquivo(req, res, caminho);
    }
    res.writeHead(404, { "content-type": "application/json" }).end('{"code":"NotFound"}');
  });
  const conexoes = acompanhar(servidor);
  url = await ouvir(servidor);
  const base = opcoes.baseArquivos ?? url;
  const aneis = utmParaWgs84(opcoes.cenas.flatMap(cantos), epsg);
  itens = opcoes.cenas.map((c, i) => item(c, aneis.slice(i * 5, i * 5 + 5), base, epsg));
  return {
    url,
    buscas,
    arquivos,
    bytesArquivos: () => bytes,
    zerarContagem: () => {
      buscas.length = 0;
      arquivos.length = 0;
      bytes = 0;
    },
    falhar: (caminho, vezes, status = 503) => {
      const outras = falhas.filter((f) => f.caminho.source !== caminho.source);
      falhas.splice(0, falhas.length, ...outras, { caminho, vezes, status });
    },
    falharBusca: (vezes, status = 503) => {
      falhaDeBusca.vezes = vezes;
      falhaDeBusca.status = status;
    },
    argsServico: () => ["--catalogo-imagens", url, "--hosts-imagens", base],
    parar: async () => {
      await fechar(servidor, conexoes);
      rmSync(pasta, { recursive: true, force: true });
    },
  };
}

/** A server that accepts connections and never answers (time-out tests). */
export async function iniciarServidorMudo(): Promise<{ url: string; pedidos(): number; parar(): Promise<void> }> {
  let pedidos = 0;
  const servidor = createServer(() => {
    pedidos++;
  });
  const conexoes = acompanhar(servidor);
  const url = await ouvir(servidor);
  return { url, pedidos: () => pedidos, parar: () => fechar(servidor, conexoes) };
}

/** A server that answers every request with a redirect to the same path under `destino` (set once known). */
export async function iniciarRedirecionador(status = 302): Promise<{
  url: string;
  destino: string;
  pedidos(): number;
  parar(): Promise<void>;
}> {
  let pedidos = 0;
  const r = {
    url: "",
    destino: "",
    pedidos: () => pedidos,
    parar: () => fechar(servidor, conexoes),
  };
  const servidor = createServer((req, res) => {
    pedidos++;
    req.resume();
    res.writeHead(status, { location: r.destino + (req.url ?? "/"), "content-length": 0 }).end();
  });
  const conexoes = acompanhar(servidor);
  r.url = await ouvir(servidor);
  return r;
}

// ---------------------------------------------------------------- scenes

/** Red and near-infrared values (no offset) of a few NDVI values. */
export const REFLECTANCIAS: Record<string, [number, number]> = {
  "0.2": [2000, 3000],
  "0.4": [3000, 7000],
  "0.5": [1000, 3000],
  "0.6": [1000, 4000],
};

/** A scene of one NDVI value over its extent, every cell vegetation. */
export function cenaUniforme(id: string, data: string, ndvi: keyof typeof REFLECTANCIAS, extensao: CenaFixture["extensao"]): CenaFixture {
  const [v, n] = REFLECTANCIAS[ndvi];
  return { id, data, extensao, vermelho: () => v, infravermelho: () => n, scl: () => 4 };
}

/** The date `dias` days before today (UTC). */
export function diasAtras(dias: number): string {
  return new Date(Date.now() - dias * 86400000).toISOString().slice(0, 10);
}
