// The built page the flows open, and the address it was built to call: the flows send those
// calls on to the service under test.
import type { BrowserContext, Request } from "playwright-core";
import { enderecosBuild } from "../../web/app/enderecosBuild";

export const DIST = process.env.LAVRINOX_DIST ?? new URL("../../dist", import.meta.url).pathname;
export const BASE_DA_PAGINA = enderecosBuild(process.env).servico;
export const ARTEFATOS = new URL("../../artefatos/", import.meta.url).pathname;

/** Sends the page's calls to the address it was built with on to `base`. */
export async function desviarChamadas(contexto: BrowserContext, base: string): Promise<void> {
  await contexto.route(BASE_DA_PAGINA + "/trpc/**", (rota) => rota.continue({ url: base + rota.request().url().slice(BASE_DA_PAGINA.length) }));
}

/** The procedure a request of the page calls at `base`; null for any other request and for preflights. */
export function procedimentoDoPedido(pedido: Request, base = BASE_DA_PAGINA): string | null {
  const url = pedido.url();
  if (!url.startsWith(base + "/trpc/") || pedido.method() === "OPTIONS") return null;
  return url.slice(base.length + 6).split("?")[0];
}
