// MapaZonas in headless Chromium: first render (zones drawn, then their numbers) and a selection change at 100, 1,000 and 3,000
// zones, next to a bare Leaflet GeoJSON layer of the same zones (SVG and canvas renderers).
import { afterAll, beforeAll, it } from "vitest";
import type { Page } from "playwright-core";
import { abrirNavegador, type Navegador } from "../../e2e/apoio/navegador";
import { iniciarStubMapas, type StubMapas } from "../../e2e/apoio/mapas";
import { construirPaginaMapa, type PaginaMapa } from "../../e2e/apoio/paginaMapa";
import { CAMPO, mediana, ms, zonasDeTeste } from "../../web/zonas/teste-navegador/zonasTeste";

const RODADAS = Number(process.env.RODADAS ?? 5);
let navegador: Navegador;
let stub: StubMapas;
let paginaMapa: PaginaMapa;
let pagina: Page;

beforeAll(async () => {
  stub = await iniciarStubMapas();
  paginaMapa = await construirPaginaMapa();
  navegador = await abrirNavegador();
  await stub.rotear(navegador.contexto);
  pagina = await navegador.contexto.newPage();
  await pagina.goto(paginaMapa.servidor.origem + "/");
  await pagina.waitForSelector("body[data-pronto=sim]", { state: "attached" });
});

afterAll(async () => {
  await navegador?.fechar();
  await paginaMapa?.fechar();
  await stub?.fechar();
});

it("MapaZonas no Chromium", async () => {
  for (const n of [100, 1000, 3000]) {
    const zonas = zonasDeTeste(n);
    await pagina.evaluate((z) => ((window as unknown as { zonasBench: unknown }).zonasBench = z), zonas);
    const primeira: number[] = [];
    const selecao: number[] = [];
    const rotulos: number[] = [];
    const svg: number[] = [];
    const canvas: number[] = [];
    for (let r = 0; r < RODADAS; r++) {
      await pagina.evaluate(() => window.desmontar());
      primeira.push(
        await pagina.evaluate((campo) => {
          const zonas = (window as unknown as { zonasBench: Parameters<Window["referencia"]>[0] }).zonasBench;
          return window.mostrar({ zonas, campo });
        }, CAMPO),
      );
      rotulos.push(await pagina.evaluate(() => window.esperarRotulos()));
      for (const id of ["zona-1", `zona-${Math.ceil(n / 2)}`, `zona-${n}`]) selecao.push(await pagina.evaluate((i) => window.selecionar(i), id));
      const ref = (tipo: "svg" | "canvas") =>
        pagina.evaluate((t) => window.referencia((window as unknown as { zonasBench: Parameters<Window["referencia"]>[0] }).zonasBench, t), tipo);
      svg.push(await ref("svg"));
      canvas.push(await ref("canvas"));
    }
    console.log(
      `mapa ${String(n).padStart(5)} zonas: zonas desenhadas ${ms(mediana(primeira))}, números ${ms(mediana(rotulos))}, seleção ${ms(mediana(selecao))}` +
        ` | referência Leaflet puro: SVG ${ms(mediana(svg))}, canvas ${ms(mediana(canvas))}`,
    );
  }
});
