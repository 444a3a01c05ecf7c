// Season history of a field with 20 seasons of 20 zones each: time to the table and to the
// evolution chart, next to the service calls the tab makes (history, then every analysis,
// four at a time) timed alone.
import { afterAll, beforeAll, expect, test } from "vitest";
import { abrirCenario, type Cenario } from "../../e2e/apoio/cenario";
import { salvarSafras, type Safra } from "../../e2e/apoio/safras";
import { COMO_O_NAVEGADOR, RODADAS, consulta, cronometrar, linha, ms, resumir } from "./medir";

const SAFRAS = 20;
const ZONAS = 20;
const DONO = { nome: "Marina Duarte", email: "marina@agrosul.com.br", senha: "terra-roxa-1" };
let c: Cenario;
let fieldId: string;

beforeAll(async () => {
  c = await abrirCenario({ direto: true });
  await c.servico.cliente().auth.register.mutate({ ...DONO, organizacaoNome: "Agro Sul" });
  const cliente = await c.cliente(DONO.email, DONO.senha);
  await cliente.producers.create.mutate({ nome: "Produtor Um" });
  const producerId = (await cliente.producers.list.query())[0].id;
  await cliente.farms.create.mutate({ producerId, nome: "Fazenda Boa Vista" });
  const farmId = (await cliente.farms.list.query())[0].id;
  await cliente.fields.create.mutate({ farmId, nome: "Talhão 1" });
  fieldId = (await cliente.fields.list.query())[0].id;
  const safras: Safra[] = Array.from({ length: SAFRAS }, (_, i) => ({
    nome: `Análise ${2006 + i}`,
    safra: `${String(6 + i).padStart(2, "0")}/${String(7 + i).padStart(2, "0")}`,
    superficie: { phCaCl2: 4.6 + i * 0.05, pMehlich: 8 + i, k: 0.2, ca: 2, mg: 0.8, vPercent: 40 + i, mPercent: 18 - i * 0.5, b: 0.3, argilaPercent: 45, hAl: 4 },
    passo: 0.01,
    produtos: ["calcario", "gesso", "kcl", "map"],
  }));
  await salvarSafras(cliente, { farmId, fieldId }, safras, ZONAS);
  await c.abrir("/");
  await c.entrar(DONO.email, DONO.senha);
});

afterAll(() => c?.fechar());

test("season history with 20 seasons", async () => {
  console.log(`== histórico do talhão (${SAFRAS} safras de ${ZONAS} zonas, ${RODADAS} rodadas)`);
  const token = await c.tokenDe(DONO.email, DONO.senha);
  const chamadas = (codificacao: string) => async () => {
    const inicio = performance.now();
    const h = await consulta(c.servico.base, token, "analyses.historico", { fieldId }, codificacao);
    const ids: string[] = h.analises.map((a: { id: string }) => a.id);
    for (let i = 0; i < ids.length; i += 4) await Promise.all(ids.slice(i, i + 4).map((id) => consulta(c.servico.base, token, "analyses.get", { id }, codificacao)));
    return performance.now() - inicio;
  };
  linha(`serviço, analyses.historico e ${SAFRAS} × analyses.get (4 por vez), sem compressão: ${ms(await cronometrar(RODADAS, chamadas("identity")))}`);
  linha(`o mesmo com o accept-encoding do navegador: ${ms(await cronometrar(RODADAS, chamadas(COMO_O_NAVEGADOR)))}`);

  const p = c.pagina;
  const tabela: number[] = [];
  const grafico = await cronometrar(RODADAS, async () => {
    await c.irPara("/talhoes");
    await c.esperarRota("/talhoes");
    const inicio = performance.now();
    await c.irPara(`/talhoes/${fieldId}/historico`);
    await p.getByRole("button", { name: `Análise ${2006 + SAFRAS - 1}` }).waitFor();
    tabela.push(performance.now() - inicio);
    await p.locator("[data-grafico-linha] [data-rotulo]").first().waitFor();
    return performance.now() - inicio;
  });
  expect(await p.locator("[data-grafico-linha] circle").count()).toBe(SAFRAS);
  linha(`aba aberta até a tabela: ${ms(resumir(tabela))}`);
  linha(`aba aberta até o gráfico de evolução (todos os resumos): ${ms(grafico)}`);
});

