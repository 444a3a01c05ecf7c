// The report's PDF reader exposed to a script that runs inside a real engine (the desktop
// window); bundled at test time as one classic script.
import { extrairLinhasPdf } from "../pdf";

export interface LeituraPdf {
  paginas?: number;
  erro?: string;
  ms: number;
}

/** Pages of the PDF fetched from `url`, or the reader's refusal, and the time of the reading alone. */
async function lerPdf(url: string): Promise<LeituraPdf> {
  const bytes = await (await fetch(url)).arrayBuffer();
  const inicio = performance.now();
  try {
    const { paginas } = await extrairLinhasPdf(bytes);
    return { paginas: paginas.length, ms: performance.now() - inicio };
  } catch (e) {
    return { erro: e instanceof Error ? e.message : String(e), ms: performance.now() - inicio };
  }
}

(globalThis as { soloTeste?: object }).soloTeste = { lerPdf };
