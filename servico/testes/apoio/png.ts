// Reads an 8-bit RGBA PNG (what the service writes) into its pixels.
import { inflateSync } from "node:zlib";

export interface Pixels {
  largura: number;
  altura: number;
  /** [r, g, b, a] of column x, row y (row 0 at the top). */
  pixel(x: number, y: number): [number, number, number, number];
}

export function lerPng(bytes: Buffer): Pixels {
  if (bytes.subarray(1, 4).toString("latin1") !== "PNG") throw new Error("não é PNG");
  let largura = 0, altura = 0;
  const dados: Buffer[] = [];
  for (let i = 8; i < bytes.length; ) {
    const n = bytes.readUInt32BE(i);
    const tipo = bytes.subarray(i + 4, i + 8).toString("latin1");
    const corpo = bytes.subarray(i + 8, i + 8 + n);
    if (tipo === "IHDR") {
      largura = corpo.readUInt32BE(0);
      altura = corpo.readUInt32BE(4);
      if (corpo[8] !== 8 || corpo[9] !== 6) throw new Error("esperado RGBA de 8 bits");
    } else if (tipo === "IDAT") dados.push(corpo);
    i += 12 + n;
  }
  const cru = inflateSync(Buffer.concat(dados));
  const linha = largura * 4;
  const px = Buffer.alloc(linha * altura);
  for (let y = 0; y < altura; y++) {
    const filtro = cru[y * (linha + 1)];
    for (let x = 0; x < linha; x++) {
      const v = cru[y * (linha + 1) + 1 + x];
      const a = x >= 4 ? px[y * linha + x - 4] : 0;
      const b = y > 0 ? px[(y - 1) * linha + x] : 0;
      const c = x >= 4 && y > 0 ? px[(y - 1) * linha + x - 4] : 0;
      let p = 0;
      if (filtro === 1) p = a;
      else if (filtro === 2) p = b;
      else if (filtro === 3) p = (a + b) >> 1;
      else if (filtro === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * linha + x] = (v + p) & 0xff;
    }
  }
  return {
    largura,
    altura,
    pixel: (x, y) => {
      const i = y * linha + x * 4;
      return [px[i], px[i + 1], px[i + 2], px[i + 3]];
    },
  };
}
