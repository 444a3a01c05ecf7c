// Zone editor end to end in headless Chromium against the real service: a grid of about 3,000
// cells generated on a field's outline and saved, next to the grid generator alone (Node) and
// the service storing the same zone set through its client.
import { afterAll, beforeAll, it } from "vitest";
import { gerarGrade } from "../../web/zonas/grade";
import { iniciarAmbiente, type Ambiente } from "../../e2e/apoio/ambiente";
import { mediana, ms } from "../../web/zonas/teste-navegador/zonasTeste";

const RODADAS = Number(process.env.RODADAS ?? 3);
const DONO = { nome: "Bancada", email: "bancada@lavrinox.local", senha: "bancada-zonas-1", org: "Bancada" };
// A rectangle of about 2,900 ha near Londrina: 1 ha cells give 2,916 of them (the limit is 3,000).
const LADO_LAT = 0.0484;
const LADO_LON = LADO_LAT / Math.cos((23.3 * Math.PI) / 180);
const CONTORNO = {
  type: "Polygon" as const,
  coordinates: [[[-51.2, -23.33], [-51.2 + LADO_LON, -23.33], [-51.2 + LADO_LON, -23.33 + LADO_LAT], [-51.2, -23.33 + LADO_LAT], [-51.2, -23.33]]],
};

let amb: Ambiente;

beforeAll(async () => {
  amb = await iniciarAmbiente(DONO);
}, 120000);

afterAll(async () => {
  await amb?.fechar();
});

it("editor: grade de ~3000 células gerada e salva", async () => {
  const p = amb.pagina;
  const gerar: number[] = [];
  const salvar: number[] = [];
  const referenciaGrade: number[] = [];
  const referenciaServico: number[] = [];
  let celulas = 0;
  for (let r = 0; r < RODADAS; r++) {
    const fieldId = await amb.criarTalhao(`Bancada ${r}`, CONTORNO);
    await amb.entrarComo(DONO, `/zonas/novo?field=${fieldId}`);
    await p.locator(".leaflet-overlay-pane canvas").waitFor();
    await p.getByLabel("ha por célula (grade)").fill("1");
    await p.waitForTimeout(300);
    let t = performance.now();
    await p.getByRole("button", { name: "Gerar grade" }).click();
    const aviso = await p.locator("[data-sonner-toast]", { hasText: /zonas geradas/ }).innerText({ timeout: 120000 });
    gerar.push(performance.now() - t);
    celulas = Number(/(\d+) zonas geradas/.exec(aviso)?.[1] ?? 0);
    t = performance.now();
    await p.getByRole("button", { name: "Salvar" }).click();
    await p.locator("[data-sonner-toast]", { hasText: "Zoneamento salvo" }).waitFor({ timeout: 120000 });
    salvar.push(performance.now() - t);

    t = performance.now();
    gerarGrade({ type: "Feature", properties: {}, geometry: CONTORNO }, 1);
    referenciaGrade.push(performance.now() - t);
    const [conjunto] = await amb.dono.zones.list.query({ fieldId });
    const salvo = await amb.dono.zones.get.query({ id: conjunto.id });
    t = performance.now();
    await amb.dono.zones.create.mutate({ fieldId, nome: "Cópia", origem: "GRADE", geojson: salvo.geojson as object, nZonas: salvo.nZonas, areaHa: salvo.areaHa });
    referenciaServico.push(performance.now() - t);
  }
  console.log(
    `editor grade ${celulas} células: gerar (clique → aviso) ${ms(mediana(gerar))}, salvar (clique → aviso) ${ms(mediana(salvar))}` +
      ` | referência: gerarGrade no Node ${ms(mediana(referenciaGrade))}, zones.create direto ${ms(mediana(referenciaServico))}`,
  );
});
