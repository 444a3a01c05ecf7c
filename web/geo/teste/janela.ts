// Zone readers exposed to a script that runs inside a real engine (the desktop window or
// Chromium); bundled at test time as one classic script.
import JSZip from "jszip";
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

/** Reads a KMZ fetched from `url`: unzip and KML import timed apart (the fetch is not counted). */
async function lerKmz(url: string): Promise<{ zipMs: number; kmlMs: number; zonas: number }> {
  const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
  const t0 = performance.now();
  const zip = await JSZip.loadAsync(bytes);
  const texto = new TextDecoder().decode(await zip.file("doc.kml")!.async("uint8array"));
  const t1 = performance.now();
  const r = importarZonasKml(texto, new DOMParser());
  return { zipMs: t1 - t0, kmlMs: performance.now() - t1, zonas: r.zonas.length };
}

(globalThis as { geoTeste?: object }).geoTeste = { importarKml, lerKmz };
