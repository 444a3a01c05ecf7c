// Reading a KMZ in a real browser (native DOMParser), for the benchmark.
import JSZip from "jszip";
import { importarZonasKml } from "../../../web/geo/importar";

async function lerKmz(base64: string): Promise<{ zipMs: number; kmlMs: number; zonas: number }> {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const t0 = performance.now();
  const texto = await (await JSZip.loadAsync(bytes)).file("doc.kml")!.async("string");
  const t1 = performance.now();
  const r = importarZonasKml(texto, new DOMParser());
  return { zipMs: t1 - t0, kmlMs: performance.now() - t1, zonas: r.zonas.length };
}

(globalThis as { lerKmz?: typeof lerKmz }).lerKmz = lerKmz;
