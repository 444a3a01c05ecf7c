// Zone readers exposed to a script that runs inside a real engine (the desktop window or
// Chromium); bundled at test time as one classic script.
import { importarZonasKml } from "../importar";

/** Reads a KML text with the engine's own XML parser: zones and time, or the error message. */
function importarKml(texto: string): { zonas?: number; erro?: string; ms: number } {
  const inicio = performance.now();
  try {
    const r = importarZonasKml(texto, new DOMParser());
    return { zonas: r.zonas.length, ms: performance.now() - inicio };
  } catch (e) {
    return { erro: e instanceof Error ? e.message : String(e), ms: performance.now() - inicio };
  }
}

/**
 * Text of one DEFLATE (or stored) entry of a ZIP archive, through the engine's own decompressor
 * (a ZIP library that yields to timers between small chunks waits seconds in the window).
 */
async function entradaZip(bytes: Uint8Array, nome: string): Promise<string> {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let fim = bytes.length - 22;
  while (fim >= 0 && v.getUint32(fim, true) !== 0x06054b50) fim--;
  let pos = v.getUint32(fim + 16, true);
  for (let n = v.getUint16(fim + 10, true); n > 0; n--) {
    const tamNome = v.getUint16(pos + 28, true);
    if (new TextDecoder().decode(bytes.subarray(pos + 46, pos + 46 + tamNome)) === nome) {
      const local = v.getUint32(pos + 42, true);
      const inicio = local + 30 + v.getUint16(local + 26, true) + v.getUint16(local + 28, true);
      const dados = bytes.subarray(inicio, inicio + v.getUint32(pos + 20, true));
      if (v.getUint16(pos + 10, true) === 0) return new TextDecoder().decode(dados);
      return await new Response(new Blob([dados.slice()]).stream().pipeThrough(new DecompressionStream("deflate-raw"))).text();
    }
    pos += 46 + tamNome + v.getUint16(pos + 30, true) + v.getUint16(pos + 32, true);
  }
  throw new Error(`entrada ${nome} ausente`);
}

/** Reads a KMZ fetched from `url`: unzip and KML import timed apart (the fetch is not counted). */
async function lerKmz(url: string): Promise<{ zipMs: number; kmlMs: number; zonas: number }> {
  const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
  const t0 = performance.now();
  const texto = await entradaZip(bytes, "doc.kml");
  const t1 = performance.now();
  const r = importarZonasKml(texto, new DOMParser());
  return { zipMs: t1 - t0, kmlMs: performance.now() - t1, zonas: r.zonas.length };
}

(globalThis as { geoTeste?: object }).geoTeste = { importarKml, lerKmz };
