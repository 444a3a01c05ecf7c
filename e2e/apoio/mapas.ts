// Loopback stand-ins for the outside map services: imagery, reference and street tiles, and the
// place search. One answering routine serves both an HTTP server on an ephemeral port (for the
// desktop host) and Chromium's request routing (the page's configured hosts answered in place,
// every other outside address refused).
import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { deflateSync } from "node:zlib";
import type { BrowserContext, Route } from "playwright-core";
import { SERVIDOR_BUSCA_LUGARES, SERVIDOR_IMAGENS, SERVIDOR_RUAS } from "../../web/app/servicosExternos";

/** Kind of tile answered, told by its path. */
export type TipoTile = "imagens" | "lugares" | "transportes" | "ruas";

export interface PedidoMapa {
  /** "tile" or "busca", or "outro" for a path that is neither. */
  servico: "tile" | "busca" | "outro";
  tipo?: TipoTile;
  /** The tile as {z, x, y}. */
  tile?: { z: number; x: number; y: number };
  caminho: string;
  consulta: [string, string][];
  cabecalhos: Record<string, string>;
}

/** What the place search answers for one query text. */
export type RespostaBusca = { lat: number; lon: number } | "nada" | "falha";

export interface StubMapas {
  /** Loopback origin of the HTTP server. */
  origem: string;
  pedidos: PedidoMapa[];
  /** Outside addresses the browser tried and was refused. */
  bloqueados: string[];
  /** Replaces the place-search rule; the default finds the places of `LUGARES` and fails for "falha". */
  definirBusca(regra: (q: string) => RespostaBusca): void;
  /** Routes the page's configured outside hosts to this stub and aborts every other non-loopback request. */
  rotear(contexto: BrowserContext): Promise<void>;
  /** Host settings that point a build at this server. */
  configuracao(): Record<"LAVRINOX_SERVIDOR_IMAGENS" | "LAVRINOX_SERVIDOR_RUAS" | "LAVRINOX_SERVIDOR_BUSCA_LUGARES", string>;
  fechar(): Promise<void>;
}

export const LUGARES: Record<string, { lat: number; lon: number }> = {
  "londrina, pr": { lat: -23.3045, lon: -51.1696 },
  "rio verde, go": { lat: -17.7923, lon: -50.9192 },
};

const REGRA_PADRAO = (q: string): RespostaBusca => {
  const chave = q.trim().toLowerCase();
  if (chave.includes("falha")) return "falha";
  return LUGARES[chave] ?? "nada";
};

// ---- PNG tiles (RGBA, one colour with a darker frame) ----

const TABELA_CRC = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(dados: Buffer): number {
  let c = 0xffffffff;
  for (const b of dados) c = TABELA_CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function bloco(tipo: string, dados: Buffer): Buffer {
  const cabeca = Buffer.alloc(8);
  cabeca.writeUInt32BE(dados.length, 0);
  cabeca.write(tipo, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([cabeca.subarray(4), dados])), 0);
  return Buffer.concat([cabeca, dados, crc]);
}

function pngTile(cor: [number, number, number, number], moldura: [number, number, number, number]): Buffer {
  const lado = 256;
  const linhas = Buffer.alloc((lado * 4 + 1) * lado);
  for (let y = 0; y < lado; y++) {
    const base = y * (lado * 4 + 1);
    for (let x = 0; x < lado; x++) {
      const c = x === 0 || y === 0 ? moldura : cor;
      linhas.set(c, base + 1 + x * 4);
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(lado, 0);
  ihdr.writeUInt32BE(lado, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    bloco("IHDR", ihdr),
    bloco("IDAT", deflateSync(linhas)),
    bloco("IEND", Buffer.alloc(0)),
  ]);
}

const TILES: Record<TipoTile, Buffer> = {
  imagens: pngTile([58, 74, 46, 255], [84, 104, 66, 255]),
  lugares: pngTile([0, 0, 0, 0], [0, 0, 0, 0]),
  transportes: pngTile([0, 0, 0, 0], [0, 0, 0, 0]),
  ruas: pngTile([236, 230, 214, 255], [210, 200, 180, 255]),
};

const TILE_ESRI = /^\/ArcGIS\/rest\/services\/(World_Imagery|Reference\/World_Boundaries_and_Places|Reference\/World_Transportation)\/MapServer\/tile\/(\d+)\/(\d+)\/(\d+)$/;
const TIPO_ESRI: Record<string, TipoTile> = {
  World_Imagery: "imagens",
  "Reference/World_Boundaries_and_Places": "lugares",
  "Reference/World_Transportation": "transportes",
};
const TILE_RUAS = /^\/(\d+)\/(\d+)\/(\d+)\.png$/;

interface Resposta {
  status: number;
  tipo: string;
  corpo: Buffer | string;
}

const CORS = { "access-control-allow-origin": "*" };

function cabecalhosSimples(c: IncomingHttpHeaders | Record<string, string>): Record<string, string> {
  const saida: Record<string, string> = {};
  for (const [k, v] of Object.entries(c)) if (v !== undefined) saida[k.toLowerCase()] = Array.isArray(v) ? v.join(", ") : v;
  return saida;
}

export async function iniciarStubMapas(): Promise<StubMapas> {
  const pedidos: PedidoMapa[] = [];
  const bloqueados: string[] = [];
  let regra = REGRA_PADRAO;

  function responder(url: URL, cabecalhos: Record<string, string>): Resposta {
    const caminho = decodeURIComponent(url.pathname).replace(/^\/+/, "/");
    const pedido: PedidoMapa = { servico: "outro", caminho, consulta: [...url.searchParams.entries()], cabecalhos };
    pedidos.push(pedido);
    const esri = TILE_ESRI.exec(caminho);
    if (esri) {
      pedido.servico = "tile";
      pedido.tipo = TIPO_ESRI[esri[1]];
      pedido.tile = { z: Number(esri[2]), y: Number(esri[3]), x: Number(esri[4]) };
      return { status: 200, tipo: "image/png", corpo: TILES[pedido.tipo] };
    }
    const ruas = TILE_RUAS.exec(caminho);
    if (ruas) {
      pedido.servico = "tile";
      pedido.tipo = "ruas";
      pedido.tile = { z: Number(ruas[1]), x: Number(ruas[2]), y: Number(ruas[3]) };
      return { status: 200, tipo: "image/png", corpo: TILES.ruas };
    }
    if (caminho === "/search") {
      pedido.servico = "busca";
      const r = regra(url.searchParams.get("q") ?? "");
      if (r === "falha") return { status: 502, tipo: "text/html", corpo: "<html><body>Bad gateway</body></html>" };
      const lista = r === "nada" ? [] : [{ lat: String(r.lat), lon: String(r.lon), display_name: url.searchParams.get("q") }];
      return { status: 200, tipo: "application/json", corpo: JSON.stringify(lista) };
    }
    return { status: 404, tipo: "text/plain", corpo: "não encontrado" };
  }

  const servidor: Server = createServer((req, res) => {
    const r = responder(new URL(req.url ?? "/", "http://stub"), cabecalhosSimples(req.headers));
    res.writeHead(r.status, { "content-type": r.tipo, ...CORS });
    res.end(r.corpo);
  });
  await new Promise<void>((ok) => servidor.listen(0, "127.0.0.1", ok));
  const origem = `http://127.0.0.1:${(servidor.address() as AddressInfo).port}`;

  // The configured hosts as patterns: "{s}" stands for any lettered sub-domain.
  const hosts = [SERVIDOR_IMAGENS, SERVIDOR_RUAS, SERVIDOR_BUSCA_LUGARES].map((base) => {
    const u = new URL(base.replace("{s}", "s"));
    const host = u.host.replace(/^s\./, "");
    const comSub = base.includes("{s}");
    return (alvo: URL) =>
      alvo.protocol === u.protocol && (comSub ? alvo.host.endsWith("." + host) && /^[a-z]\./.test(alvo.host) : alvo.host === u.host);
  });
  const loopback = (u: URL) => u.hostname === "127.0.0.1" || u.hostname === "localhost" || u.hostname === "[::1]";

  async function tratar(rota: Route) {
    const pedido = rota.request();
    let url: URL;
    try {
      url = new URL(pedido.url());
    } catch {
      return rota.fallback();
    }
    if (url.protocol !== "http:" && url.protocol !== "https:") return rota.fallback();
    if (loopback(url)) return rota.fallback();
    if (hosts.some((h) => h(url))) {
      const r = responder(url, cabecalhosSimples(pedido.headers()));
      return rota.fulfill({ status: r.status, headers: { "content-type": r.tipo, ...CORS }, body: r.corpo });
    }
    bloqueados.push(pedido.url());
    return rota.abort("blockedbyclient");
  }

  return {
    origem,
    pedidos,
    bloqueados,
    definirBusca(nova) {
      regra = nova;
    },
    async rotear(contexto) {
      await contexto.route(() => true, tratar);
    },
    configuracao: () => ({
      LAVRINOX_SERVIDOR_IMAGENS: origem,
      LAVRINOX_SERVIDOR_RUAS: origem,
      LAVRINOX_SERVIDOR_BUSCA_LUGARES: origem,
    }),
    fechar: () =>
      new Promise((ok) => {
        servidor.close(() => ok());
        servidor.closeAllConnections();
      }),
  };
}
