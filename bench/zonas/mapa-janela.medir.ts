// MapaZonas inside the desktop window (WebKitGTK): first render and a selection change at 100,
// 1,000 and 3,000 zones, on the same test page as the Chromium figures, next to a bare Leaflet
// layer of the same zones.
import { afterAll, beforeAll, it } from "vitest";
import { SERVIDOR_IMAGENS } from "../../web/app/servicosExternos";
import { abrirJanela, type Janela } from "../../e2e/apoio/host";
import { iniciarStubMapas, type StubMapas } from "../../e2e/apoio/mapas";
import { construirPaginaMapa, type PaginaMapa } from "../../e2e/apoio/paginaMapa";
import { CAMPO, mediana, ms } from "../../web/zonas/teste-navegador/zonasTeste";

const RODADAS = Number(process.env.RODADAS ?? 5);
let stub: StubMapas;
let paginaMapa: PaginaMapa;
let janela: Janela;

beforeAll(async () => {
  stub = await iniciarStubMapas();
  paginaMapa = await construirPaginaMapa();
  janela = await abrirJanela({ paginas: paginaMapa.pasta, redirecionar: { [SERVIDOR_IMAGENS]: stub.origem } });
  await janela.esperar(`return document.body.dataset.pronto === "sim";`, 60000);
}, 180000);

afterAll(async () => {
  await janela?.fechar();
  await paginaMapa?.fechar();
  await stub?.fechar();
});

it("MapaZonas na janela", async () => {
  for (const n of [100, 1000, 3000]) {
    const r = await janela.avaliar<{ primeira: number[]; rotulos: number[]; selecao: number[]; svg: number[]; canvas: number[] }>(`
      const zonas = window.zonasDeTeste(${n});
      const saida = { primeira: [], rotulos: [], selecao: [], svg: [], canvas: [] };
      for (let r = 0; r < ${RODADAS}; r++) {
        await window.desmontar();
        saida.primeira.push(await window.mostrar({ zonas, campo: ${JSON.stringify(CAMPO)} }));
        saida.rotulos.push(await window.esperarRotulos());
        for (const id of ["zona-1", "zona-${Math.ceil(n / 2)}", "zona-${n}"]) saida.selecao.push(await window.selecionar(id));
        saida.svg.push(await window.referencia(zonas, "svg"));
        saida.canvas.push(await window.referencia(zonas, "canvas"));
      }
      return saida;`);
    console.log(
      `janela mapa ${String(n).padStart(5)} zonas: zonas desenhadas ${ms(mediana(r.primeira))}, números ${ms(mediana(r.rotulos))}, seleção ${ms(mediana(r.selecao))}` +
        ` | referência Leaflet puro: SVG ${ms(mediana(r.svg))}, canvas ${ms(mediana(r.canvas))}`,
    );
  }
});
