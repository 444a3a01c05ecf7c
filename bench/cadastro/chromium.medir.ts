// Registry, analyses and home pages in headless Chromium against a service holding a large portfolio:
// route change to the first drawn rows, each search keystroke to the filtered rows, JS heap after the load.
// Next to them, the list request alone (fetch and JSON parse in the page), the part no page can save.
import { afterAll, beforeAll, it } from "vitest";
import type { Page } from "playwright-core";
import { abrirNavegador, type Navegador } from "../../e2e/apoio/navegador";
import { servirPasta, type ServidorEstatico } from "../../e2e/apoio/estatico";
import { guardarPar, parGuardado } from "../../e2e/apoio/acoes";
import { carteira } from "./carteira";
import { MEDIDAS_NA_PAGINA, mediana, ms, redirecionarServico } from "./naPagina";
import { escolhidos, paginasDe, TAMANHOS } from "./paginas";

const DIST = process.env.LAVRINOX_DIST ?? new URL("../../dist", import.meta.url).pathname;
const RODADAS = Number(process.env.RODADAS ?? 3);
const PEDIDOS: Record<string, string[]> = {
  produtores: ["producers.list"],
  fazendas: ["farms.list", "producers.list"],
  talhões: ["fields.list", "farms.list"],
  análises: ["analyses.listAll"],
  início: ["producers.list", "farms.list", "fields.list", "analyses.listAll"],
};

let estatico: ServidorEstatico;
let navegador: Navegador;

beforeAll(async () => {
  estatico = await servirPasta(DIST);
  navegador = await abrirNavegador();
});

afterAll(async () => {
  await navegador?.fechar();
  await estatico?.fechar();
});

async function heapUsado(pagina: Page): Promise<number> {
  const cdp = await pagina.context().newCDPSession(pagina);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  await cdp.detach();
  return usedSize / 2 ** 20;
}

/** The page's list requests alone, made from the page (fetch and JSON parse), all at once as the page makes them. */
function sohPedidos(pagina: Page, urls: string[], token: string): Promise<number> {
  return pagina.evaluate(
    async ([urls, token]) => {
      const t0 = performance.now();
      await Promise.all(urls.map(async (url) => (await fetch(url, { headers: { authorization: "Bearer " + token } })).json()));
      return performance.now() - t0;
    },
    [urls, token] as const,
  );
}

it("páginas de cadastro no Chromium", async () => {
  for (const tamanho of escolhidos(TAMANHOS)) {
    const { servico, tokens } = await carteira(tamanho);
    const paginas = paginasDe(tamanho);
    const pagina = await navegador.contexto.newPage();
    // The page's calls go straight to this run's service (an intercepting route would time the proxy, not the page).
    await pagina.addInitScript(redirecionarServico(servico.base));
    await guardarPar(pagina, estatico.origem, parGuardado(tokens));
    await pagina.goto(estatico.origem + "/#/formulas");
    await pagina.evaluate(MEDIDAS_NA_PAGINA);
    console.log(`cadastro chromium — ${tamanho.rotulo}`);
    for (const p of paginas) {
      const rota: number[] = [];
      const teclas: number[] = [];
      const pedido: number[] = [];
      let heap = 0;
      for (let r = 0; r < RODADAS; r++) {
        rota.push(
          await pagina.evaluate(
            ([caminho, pronto, titulo]) => (window as unknown as { medirRota(a: string, b: string, c: string): Promise<number> }).medirRota(caminho, pronto, titulo),
            [p.rota, p.pronto, p.titulo] as const,
          ),
        );
        if (r === 0) heap = await heapUsado(pagina);
        if (p.busca) teclas.push(...(await pagina.evaluate((t) => (window as unknown as { medirBusca(t: string): Promise<number[]> }).medirBusca(t), p.busca)));
        if (!p.referencia) pedido.push(await sohPedidos(pagina, PEDIDOS[p.nome].map((n) => `${servico.base}/trpc/${n}`), tokens.accessToken));
      }
      const partes = [
        p.referencia ? null : `rota → linhas ${ms(mediana(rota))} (só os pedidos ${PEDIDOS[p.nome].join(" + ")}: ${ms(mediana(pedido))})`,
        teclas.length ? `tecla na busca: mediana ${ms(mediana(teclas))}, máx ${ms(Math.max(...teclas))}` : null,
        `heap ${heap.toFixed(1)} MB`,
      ];
      console.log(`cadastro chromium   ${p.nome}: ${partes.filter(Boolean).join("; ")}`);
    }
    await pagina.close();
    await servico.parar();
  }
});
