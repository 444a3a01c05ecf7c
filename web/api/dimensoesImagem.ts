// The size an image says it has, read from its header alone (nothing is decoded): PNG, JPEG,
// GIF and WebP. The service reads logos the same way.

export interface Dimensoes {
  largura: number;
  altura: number;
}

export type FormatoImagem = "png" | "jpeg" | "gif" | "webp";

const be16 = (b: Uint8Array, i: number) => (b[i] << 8) | b[i + 1];
const le16 = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8);
const be32 = (b: Uint8Array, i: number) => be16(b, i) * 0x10000 + be16(b, i + 2);
const le24 = (b: Uint8Array, i: number) => le16(b, i) + b[i + 2] * 0x10000;
const texto = (b: Uint8Array, i: number, n: number) => String.fromCharCode(...b.subarray(i, i + n));

/** The format told by the first bytes, whatever the declared type says. */
export function formatoDaImagem(b: Uint8Array): FormatoImagem | null {
  if (b.length >= 8 && texto(b, 0, 8) === "\x89PNG\r\n\x1a\n") return "png";
  if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return "jpeg";
  if (b.length >= 6 && (texto(b, 0, 6) === "GIF87a" || texto(b, 0, 6) === "GIF89a")) return "gif";
  if (b.length >= 12 && texto(b, 0, 4) === "RIFF" && texto(b, 8, 4) === "WEBP") return "webp";
  return null;
}

function png(b: Uint8Array): Dimensoes | null {
  // The first chunk is IHDR: width and height, big-endian.
  if (b.length < 24 || texto(b, 12, 4) !== "IHDR") return null;
  return { largura: be32(b, 16), altura: be32(b, 20) };
}

/** SOF0-SOF15 but DHT (C4), JPG (C8) and DAC (CC). */
const ehQuadroJpeg = (m: number) => m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;

function jpeg(b: Uint8Array): Dimensoes | null {
  let i = 2;
  while (i + 1 < b.length) {
    if (b[i] !== 0xff) return null;
    const m = b[i + 1];
    if (m === 0xff) {
      i += 1; // fill byte
      continue;
    }
    if (m === 0x01 || (m >= 0xd0 && m <= 0xd8)) {
      i += 2; // markers without a length
      continue;
    }
    if (m === 0xd9 || m === 0xda || i + 4 > b.length) return null; // image data before any frame
    const comprimento = be16(b, i + 2);
    if (comprimento < 2) return null;
    if (ehQuadroJpeg(m)) return i + 9 > b.length ? null : { largura: be16(b, i + 7), altura: be16(b, i + 5) };
    i += 2 + comprimento;
  }
  return null;
}

/** The position after a run of GIF sub-blocks and its terminator; null when cut short. */
function pularSubblocos(b: Uint8Array, i: number): number | null {
  while (i < b.length) {
    if (b[i] === 0) return i + 1;
    i += 1 + b[i];
  }
  return null;
}

const tabelaGif = (campos: number) => (campos & 0x80 ? 3 * (2 << (campos & 7)) : 0);

function gif(b: Uint8Array): Dimensoes | null {
  if (b.length < 13) return null;
  const d = { largura: le16(b, 6), altura: le16(b, 8) };
  let i = 13 + tabelaGif(b[10]);
  // Every frame whose descriptor is whole can be drawn, and decoders widen the screen to fit it.
  while (i < b.length) {
    const bloco = b[i];
    let depois: number | null = null;
    if (bloco === 0x21 && i + 2 <= b.length) depois = pularSubblocos(b, i + 2);
    else if (bloco === 0x2c && i + 10 <= b.length) {
      d.largura = Math.max(d.largura, le16(b, i + 1) + le16(b, i + 5));
      d.altura = Math.max(d.altura, le16(b, i + 3) + le16(b, i + 7));
      const dados = i + 10 + tabelaGif(b[i + 9]) + 1; // after the LZW code size
      if (dados <= b.length) depois = pularSubblocos(b, dados);
    }
    if (depois === null) break;
    i = depois;
  }
  return d;
}

function webp(b: Uint8Array): Dimensoes | null {
  const trecho = b.length >= 16 ? texto(b, 12, 4) : "";
  if (trecho === "VP8L") {
    if (b.length < 25 || b[20] !== 0x2f) return null;
    const bits = le16(b, 21) + le16(b, 23) * 0x10000;
    return { largura: (bits & 0x3fff) + 1, altura: (Math.floor(bits / 0x4000) & 0x3fff) + 1 };
  }
  if (b.length < 30) return null;
  if (trecho === "VP8 ")
    return b[23] === 0x9d && b[24] === 0x01 && b[25] === 0x2a ? { largura: le16(b, 26) & 0x3fff, altura: le16(b, 28) & 0x3fff } : null;
  if (trecho === "VP8X") return { largura: le24(b, 24) + 1, altura: le24(b, 27) + 1 };
  return null;
}

/**
 * The size in the header; null when the bytes are none of the four formats, or their header is
 * cut short, malformed or gives a side of zero.
 */
export function dimensoesDaImagem(b: Uint8Array): Dimensoes | null {
  const leitores = { png, jpeg, gif, webp };
  const formato = formatoDaImagem(b);
  const d = formato ? leitores[formato](b) : null;
  return d && d.largura > 0 && d.altura > 0 ? d : null;
}
