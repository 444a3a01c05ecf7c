// The zone map alone on a small built page, driven from Node: for its browser tests and benchmarks.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import type { Page } from "playwright-core";
import { servirPasta, type ServidorEstatico } from "./estatico";

export interface PaginaMapa {
  pasta: string;
  servidor: ServidorEstatico;
  fechar(): Promise<void>;
}

/** Builds the page (with the given build settings) and serves it on loopback. */
export async function construirPaginaMapa(configuracao: Record<string, string> = {}): Promise<PaginaMapa> {
  const pasta = await mkdtemp(join(tmpdir(), "lavrinox-mapa-zonas-"));
  const anteriores = Object.fromEntries(Object.keys(configuracao).map((k) => [k, process.env[k]]));
  Object.assign(process.env, configuracao);
  try {
    await build({
      configFile: fileURLToPath(new URL("../../web/zonas/teste-navegador/vite.config.ts", import.meta.url)),
      build: { outDir: pasta },
    });
  } finally {
    for (const [k, v] of Object.entries(anteriores)) if (v === undefined) delete process.env[k];
    else process.env[k] = v;
  }
  const servidor = await servirPasta(pasta);
  return {
    pasta,
    servidor,
    async fechar() {
      await servidor.fechar();
      await rm(pasta, { recursive: true, force: true });
    },
  };
}

export interface CaminhoDesenhado {
  id: string;
  color: string;
  weight: number;
  fillColor: string;
  fillOpacity: number;
}

export interface EstadoMapa {
  centro: [number, number];
  zoom: number;
  caminhos: CaminhoDesenhado[];
  rotulos: string[];
  legenda: string | null;
}

/** What the map shows now: view, the zones' drawn styles (as the zones layer draws them), the number labels and the legend text. */
export function estadoMapa(pagina: Page): Promise<EstadoMapa> {
  return pagina.evaluate(() => {
    const mapa = window.mapa!;
    const caminhos: CaminhoDesenhado[] = [];
    mapa.eachLayer((l) => {
      // The zones layer: its zones and each one's style now, in the same order.
      const camada = l as unknown as { zonas?: { id: string }[]; estilos?: Record<string, unknown>[] };
      if (!Array.isArray(camada.zonas) || !Array.isArray(camada.estilos)) return;
      camada.estilos.forEach((e, i) =>
        caminhos.push({
          id: camada.zonas![i].id,
          color: String(e.color),
          weight: Number(e.weight),
          fillColor: String(e.fillColor ?? e.color),
          fillOpacity: Number(e.fillOpacity),
        }),
      );
    });
    const c = mapa.getCenter();
    const legenda = document.querySelector<HTMLElement>("#root .z-\\[1000\\]");
    return {
      centro: [c.lat, c.lng] as [number, number],
      zoom: mapa.getZoom(),
      caminhos,
      rotulos: [...document.querySelectorAll<HTMLElement>(".leaflet-marker-pane [data-rotulos] > div:not([hidden])")].map((e) => e.textContent ?? ""),
      legenda: legenda ? legenda.innerText : null,
    };
  });
}

/** Page coordinates of a geographic point on the map. */
export function pontoNaTela(pagina: Page, lat: number, lon: number): Promise<{ x: number; y: number }> {
  return pagina.evaluate(
    ([la, lo]) => {
      const mapa = window.mapa!;
      const p = mapa.latLngToContainerPoint([la, lo]);
      const r = mapa.getContainer().getBoundingClientRect();
      return { x: r.left + p.x, y: r.top + p.y };
    },
    [lat, lon],
  );
}
