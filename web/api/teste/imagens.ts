// Image files for the logo checks, built byte by byte: headers that state a size (with as much
// of the rest as a case needs), and a real PNG that decodes to a huge picture from a few KB.
import { crc32, deflateSync } from "node:zlib";

const u16be = (n: number) => [n >> 8, n & 0xff];
const u16le = (n: number) => [n & 0xff, n >> 8];
const u24le = (n: number) => [n & 0xff, (n >> 8) & 0xff, n >> 16];
const u32be = (n: number) => [n >>> 24, (n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff];
const ascii = (t: string) => [...t].map((c) => c.charCodeAt(0));

function blocoPng(tipo: string, dados: number[] | Buffer): Buffer {
  const corpo = Buffer.concat([Buffer.from(ascii(tipo)), Buffer.from(dados)]);
  return Buffer.concat([Buffer.from(u32be(corpo.length - 4)), corpo, Buffer.from(u32be(crc32(corpo)))]);
}

/**
 * A PNG of that size; its pixel data only when `pixels` says so (all black: 1-bit grey, or
 * opaque 8-bit RGBA as a canvas writes it with `rgba`).
 */
export function png(largura: number, altura: number, { pixels = false, rgba = false } = {}): Buffer {
  const assinatura = Buffer.from([0x89, ...ascii("PNG\r\n\x1a\n")]);
  const ihdr = blocoPng("IHDR", [...u32be(largura), ...u32be(altura), ...(rgba ? [8, 6] : [1, 0]), 0, 0, 0]);
  const partes = [assinatura, ihdr];
  if (pixels && rgba) {
    const linha = Buffer.alloc(1 + 4 * largura);
    for (let i = 4; i < linha.length; i += 4) linha[i] = 0xff;
    partes.push(blocoPng("IDAT", deflateSync(Buffer.concat(Array<Buffer>(altura).fill(linha)), { level: 9 })));
  } else if (pixels) {
    const linha = 1 + Math.ceil(largura / 8);
    partes.push(blocoPng("IDAT", deflateSync(Buffer.alloc(linha * altura), { level: 9 })));
  }
  return Buffer.concat([...partes, blocoPng("IEND", [])]);
}

/** A JPEG header: SOI, an APP segment of `antes` bytes, a table, then the frame (progressive when asked). */
export function jpeg(largura: number, altura: number, { antes = 16, progressivo = false } = {}): Buffer {
  const segmento = (marcador: number, dados: number[]) => [0xff, marcador, ...u16be(dados.length + 2), ...dados];
  return Buffer.from([
    0xff, 0xd8,
    ...segmento(0xe1, Array(antes).fill(0x41)),
    ...segmento(0xdb, Array(65).fill(1)),
    0xff, 0xff, // a fill byte
    ...segmento(progressivo ? 0xc2 : 0xc0, [8, ...u16be(altura), ...u16be(largura), 1, 1, 0x11, 0]),
    ...segmento(0xda, [1, 1, 0, 0, 0x3f, 0]),
    0, 0, 0xff, 0xd9,
  ]);
}

export interface QuadroGif {
  x?: number;
  y?: number;
  largura: number;
  altura: number;
}

/** A GIF89a: its screen, a comment, then each frame's descriptor and a little image data. */
export function gif(largura: number, altura: number, quadros: QuadroGif[] = [{ largura, altura }], { cortar = 0 } = {}): Buffer {
  const bytes = [
    ...ascii("GIF89a"), ...u16le(largura), ...u16le(altura), 0x80, 0, 0,
    ...Array(6).fill(0), // global colour table of two entries
    0x21, 0xfe, 3, ...ascii("oi!"), 0, // comment
  ];
  for (const q of quadros)
    bytes.push(0x2c, ...u16le(q.x ?? 0), ...u16le(q.y ?? 0), ...u16le(q.largura), ...u16le(q.altura), 0, 2, 2, 0x4c, 0x01, 0);
  bytes.push(0x3b);
  return Buffer.from(bytes.slice(0, bytes.length - cortar));
}

/** The first bytes of a WebP file of each kind: lossy (VP8), lossless (VP8L) or extended (VP8X). */
export function webp(tipo: "VP8" | "VP8L" | "VP8X", largura: number, altura: number): Buffer {
  let trecho: number[];
  if (tipo === "VP8") trecho = [...ascii("VP8 "), ...u32be(0).reverse(), 0x30, 0x01, 0x00, 0x9d, 0x01, 0x2a, ...u16le(largura), ...u16le(altura)];
  else if (tipo === "VP8L") {
    const bits = (largura - 1) | ((altura - 1) << 14);
    trecho = [...ascii("VP8L"), 5, 0, 0, 0, 0x2f, bits & 0xff, (bits >> 8) & 0xff, (bits >> 16) & 0xff, (bits >>> 24) & 0xff];
  } else trecho = [...ascii("VP8X"), 10, 0, 0, 0, 0x10, 0, 0, 0, ...u24le(largura - 1), ...u24le(altura - 1)];
  const corpo = [...ascii("WEBP"), ...trecho, 0, 0];
  return Buffer.from([...ascii("RIFF"), ...u32be(corpo.length).reverse(), ...corpo]);
}

export const dataUrlDe = (tipo: string, bytes: Uint8Array) => `data:image/${tipo};base64,${Buffer.from(bytes).toString("base64")}`;

/** A PNG data URL of exactly that many characters: a 10×10 header, then zeros (Base64 without padding). */
export function logoDeTamanho(caracteres: number): string {
  const prefixo = "data:image/png;base64,";
  const bytes = Buffer.concat([png(10, 10), Buffer.alloc(Math.ceil((caracteres * 3) / 4))]);
  return prefixo + bytes.toString("base64").slice(0, caracteres - prefixo.length);
}

export interface CasoLogo {
  rotulo: string;
  /** The data URL's type: image/… */
  tipo: string;
  bytes: () => Buffer;
  /** The size the header gives; null when it cannot be read. */
  dimensoes: { largura: number; altura: number } | null;
  aceito: boolean;
}

const caso = (rotulo: string, tipo: string, bytes: () => Buffer, dimensoes: CasoLogo["dimensoes"], aceito: boolean): CasoLogo => ({
  rotulo, tipo, bytes, dimensoes, aceito,
});
const d = (largura: number, altura: number) => ({ largura, altura });

/** Logos at and past the limits in every format, and headers that cannot be read. */
export const CASOS_LOGO: CasoLogo[] = [
  caso("PNG 300×200", "png", () => png(300, 200, { pixels: true }), d(300, 200), true),
  caso("PNG 4096×3906 (just under 16 megapixels)", "png", () => png(4096, 3906), d(4096, 3906), true),
  caso("PNG 4096×3907 (just over 16 megapixels)", "png", () => png(4096, 3907), d(4096, 3907), false),
  caso("PNG 4097 wide", "png", () => png(4097, 1), d(4097, 1), false),
  caso("PNG 4097 high", "png", () => png(1, 4097), d(1, 4097), false),
  caso("PNG of 20000×20000 in a few KB", "png", () => png(20000, 20000, { pixels: true }), d(20000, 20000), false),
  caso("PNG cut inside its header", "png", () => png(300, 200).subarray(0, 18), null, false),
  caso("PNG of width 0", "png", () => png(0, 10), null, false),
  caso("JPEG 640×480", "jpeg", () => jpeg(640, 480), d(640, 480), true),
  caso("progressive JPEG 8000×10 behind a 60 KB segment", "jpeg", () => jpeg(8000, 10, { antes: 60000, progressivo: true }), d(8000, 10), false),
  caso("JPEG cut before its frame", "jpeg", () => jpeg(640, 480, { antes: 100 }).subarray(0, 90), null, false),
  caso("GIF 300×200", "gif", () => gif(300, 200), d(300, 200), true),
  caso("GIF whose frame reaches past a small screen", "gif", () => gif(10, 10, [{ largura: 10, altura: 10 }, { x: 5000, largura: 10, altura: 10 }]), d(5010, 10), false),
  caso("GIF cut inside its first frame", "gif", () => gif(300, 200, undefined, { cortar: 12 }), d(300, 200), true),
  caso("lossy WebP 300×200", "webp", () => webp("VP8", 300, 200), d(300, 200), true),
  caso("lossless WebP 16384×16384", "webp", () => webp("VP8L", 16384, 16384), d(16384, 16384), false),
  caso("extended WebP 5000×100", "webp", () => webp("VP8X", 5000, 100), d(5000, 100), false),
];
