// The same page as the window's runner, in headless Chromium: files served at one origin, scripts loaded as classic scripts.
import { abrirNavegador } from "../../e2e/apoio/navegador";

const ORIGEM = "http://bench-geo.localhost";

/** Runs the body of an async function in a Chromium page holding `arquivos`; its JSON result. */
export async function rodarNoChromium(corpo: string, arquivos: Record<string, string | Uint8Array>): Promise<unknown> {
  const navegador = await abrirNavegador();
  try {
    const pagina = await navegador.contexto.newPage();
    const scripts = Object.keys(arquivos).filter((c) => c.endsWith(".js"));
    await pagina.route(`${ORIGEM}/**`, (rota) => {
      const caminho = new URL(rota.request().url()).pathname;
      if (caminho === "/") return rota.fulfill({ contentType: "text/html", body: `<!doctype html><meta charset="utf-8">${scripts.map((s) => `<script src="${s}"></script>`).join("")}<body></body>` });
      const conteudo = arquivos[caminho];
      if (conteudo === undefined) return rota.fulfill({ status: 404 });
      return rota.fulfill({ contentType: caminho.endsWith(".js") ? "text/javascript" : "application/octet-stream", body: Buffer.from(conteudo) });
    });
    await pagina.goto(`${ORIGEM}/`);
    return await pagina.evaluate(`(async () => { ${corpo} })()`);
  } finally {
    await navegador.fechar();
  }
}
