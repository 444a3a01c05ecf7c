// The analysis editor and the recommendation report in headless Chromium against a real service:
// the editor's first render with 3,000 zones and an override's way to the map, and the report for
// 20 and 300 zones, the first one of a page with the load of its scripts.
import { afterAll, beforeAll, it } from "vitest";
import type { Page } from "playwright-core";
import { abrirEstrada, type Estrada } from "../../e2e/apoio/estrada";
import { analiseDeTeste, mediana, ms } from "./dados";

const RODADAS = Number(process.env.RODADAS ?? 3);
const DONO = { nome: "Bancada", email: "bancada@lavrinox.local", senha: "bancada-123", organizacaoNome: "Bancada" };
const CAMPO = "Calcário dolomítico (kg/ha)";

let estrada: Estrada;
let farmId: string;
let fieldId: string;

beforeAll(async () => {
  estrada = await abrirEstrada(DONO);
  const { api } = estrada;
  await api.producers.create.mutate({ nome: "João da Conceição" });
  const [produtor] = await api.producers.list.query();
  await api.farms.create.mutate({ producerId: produtor.id, nome: "Fazenda São Bento", municipio: "Rio Verde", uf: "GO" });
  farmId = (await api.farms.list.query({ producerId: produtor.id }))[0].id;
  await api.fields.create.mutate({ farmId, nome: "Talhão Norte" });
  fieldId = (await api.fields.list.query({ farmId }))[0].id;
});

afterAll(async () => {
  await estrada?.fechar();
});

const salvar = async (n: number) => (await estrada.api.analyses.save.mutate(analiseDeTeste(n, farmId, fieldId))).id;

/** A fresh page on the editor of the analysis, waited for until its map legend and summary are drawn. */
async function abrirEditor(id: string): Promise<{ pagina: Page; ms: number }> {
  const pagina = await estrada.navegador.contexto.newPage();
  await pagina.goto(`${estrada.estatico.origem}/#/analises/${id}`);
  await pagina.getByText("Área total").waitFor({ timeout: 120000 });
  await pagina.locator("div.pointer-events-none.absolute", { hasText: CAMPO }).waitFor({ timeout: 120000 });
  const tempo = await pagina.evaluate(
    () => new Promise<number>((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok(performance.now())))),
  );
  return { pagina, ms: tempo };
}

/** Types a dose in the first zone's input and waits until the map's legend shows it as the new top. */
function override(pagina: Page, valor: number): Promise<number> {
  return pagina.evaluate(
    ({ valor, campo }) =>
      new Promise<number>((ok) => {
        const input = document.querySelector<HTMLInputElement>('input[aria-label="Dose de Calcário dolomítico"]')!;
        const legenda = [...document.querySelectorAll<HTMLElement>("div.pointer-events-none.absolute")].find((d) => d.textContent?.includes(campo))!;
        const alvo = `${valor.toFixed(1)}`;
        const inicio = performance.now();
        const observador = new MutationObserver(() => {
          if (!legenda.textContent?.includes(alvo)) return;
          observador.disconnect();
          requestAnimationFrame(() => requestAnimationFrame(() => ok(performance.now() - inicio)));
        });
        observador.observe(legenda, { subtree: true, childList: true, characterData: true });
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, String(valor));
        input.dispatchEvent(new Event("input", { bubbles: true }));
      }),
    { valor, campo: CAMPO },
  );
}

async function relatorio(pagina: Page): Promise<number> {
  const inicio = Date.now();
  const [download] = await Promise.all([pagina.waitForEvent("download", { timeout: 300000 }), pagina.getByRole("button", { name: "Baixar relatório (PDF)" }).click()]);
  await download.path();
  return Date.now() - inicio;
}

it("editor e relatório no Chromium", async () => {
  const id3000 = await salvar(3000);
  const primeiras: number[] = [];
  const idas: number[] = [];
  for (let r = 0; r < RODADAS; r++) {
    const { pagina, ms: tempo } = await abrirEditor(id3000);
    primeiras.push(tempo);
    await pagina.getByRole("button", { name: "Editar zona a zona" }).click();
    await pagina.getByLabel("Dose de Calcário dolomítico").waitFor();
    for (let k = 0; k < 3; k++) idas.push(await override(pagina, 90000 + r * 10 + k));
    await pagina.close();
  }
  console.log(`editor: 3000 zonas: primeira exibição ${ms(mediana(primeiras))} (da navegação ao mapa e ao resumo desenhados, ${RODADAS} rodadas)`);
  console.log(`editor: 3000 zonas: dose digitada até o mapa ${ms(mediana(idas))} (${idas.length} medidas)`);

  for (const n of [20, 300]) {
    const id = await salvar(n);
    const frios: number[] = [];
    const quentes: number[] = [];
    for (let r = 0; r < RODADAS; r++) {
      const { pagina } = await abrirEditor(id);
      frios.push(await relatorio(pagina));
      quentes.push(await relatorio(pagina));
      await pagina.close();
    }
    console.log(`relatorio: ${n} zonas: primeiro da página ${ms(mediana(frios))} (com a carga dos scripts), seguinte ${ms(mediana(quentes))}`);
  }
});
