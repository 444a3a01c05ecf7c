// Season history of a field in headless Chromium against a real service: three seasons of
// saved analyses, the evolution chart, the comparison against the engine's own summary, and
// the field-evolution PDF read with pdftotext and drawn with pdftoppm.
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { execFileSync } from "node:child_process";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { resumoAnalise, type DocumentosAnalise } from "../web/solo/motor";
import { abrirCenario, ARTEFATOS, type Cenario } from "./apoio/cenario";
import { documentosSafra, salvarSafras, type Safra } from "./apoio/safras";

const DONO = { nome: "Marina Duarte", email: "marina@agrosul.com.br", senha: "terra-roxa-1" };
const VISUALIZADOR = { nome: "Caio Viana", email: "caio@agrosul.com.br", senha: "so-leitura-1" };
const ZONAS = 4;

const SAFRAS: Safra[] = [
  { nome: "Levantamento inicial", superficie: { phCaCl2: 4.7, pMehlich: 7, k: 0.12, ca: 1.6, mg: 0.5, vPercent: 34, mPercent: 22, b: 0.2, argilaPercent: 48 }, passo: 0.02 },
  { nome: "Análise 24/25", safra: "24/25", superficie: { phCaCl2: 5.1, pMehlich: 11, k: 0.18, ca: 2.2, mg: 0.7, vPercent: 45, mPercent: 12, b: 0.3, argilaPercent: 48 }, passo: 0.02, produtos: ["calcario", "gesso", "kcl"] },
  { nome: "Análise 25/26", safra: "25/26", superficie: { phCaCl2: 5.5, pMehlich: 14, k: 0.22, ca: 2.8, mg: 0.9, vPercent: 55, mPercent: 15, b: 0.35, argilaPercent: 48 }, passo: 0.02, produtos: ["calcario", "map"] },
];
const CRIADAS = ["2023-09-10T13:00:00.000Z", "2024-09-10T13:00:00.000Z", "2025-09-10T13:00:00.000Z"];

let c: Cenario;
let fieldId: string;

beforeAll(async () => {
  c = await abrirCenario();
  await c.servico.cliente().auth.register.mutate({ ...DONO, organizacaoNome: "Agro Sul" });
  const dono = await c.cliente(DONO.email, DONO.senha);
  await dono.org.createMember.mutate({ ...VISUALIZADOR, role: "VISUALIZADOR" });
  await dono.producers.create.mutate({ nome: "Produtor Um" });
  const producerId = (await dono.producers.list.query())[0].id;
  await dono.farms.create.mutate({ producerId, nome: "Fazenda Boa Vista" });
  const farmId = (await dono.farms.list.query())[0].id;
  await dono.fields.create.mutate({ farmId, nome: "Talhão Norte" });
  fieldId = (await dono.fields.list.query())[0].id;
  const ids = await salvarSafras(dono, { farmId, fieldId }, SAFRAS, ZONAS);
  ids.forEach((id, i) => c.servico.sql(`UPDATE analises SET criado_em = '${CRIADAS[i]}' WHERE id = '${id}'`));
  await c.abrir("/");
  await c.entrar(DONO.email, DONO.senha);
});

afterAll(() => c?.fechar());

const p = () => c.pagina;
const grafico = () => p().locator("[data-grafico-linha]");
const caixa = (nome: string) => p().getByRole("checkbox", { name: "Selecionar " + nome });
const resumo = (i: number) => resumoAnalise(documentosSafra(SAFRAS[i], ZONAS) as unknown as DocumentosAnalise);
const br = (v: number, casas: number) => new Intl.NumberFormat("pt-BR", { maximumFractionDigits: casas }).format(v);

describe("season history", () => {
  test("the table newest first and the evolution chart oldest first, per parameter", async () => {
    await c.irPara(`/talhoes/${fieldId}/historico`);
    await p().getByText("Análises do talhão").waitFor();
    const linhas = p().locator("table").first().locator("tbody tr");
    await expect.poll(() => linhas.count()).toBe(3);
    expect((await linhas.allInnerTexts()).map((t) => t.split("\t").map((s) => s.trim()).filter(Boolean))).toEqual([
      ["25/26", "Análise 25/26", "Concluída", "10/09/2025"],
      ["24/25", "Análise 24/25", "Concluída", "10/09/2024"],
      ["—", "Levantamento inicial", "Concluída", "10/09/2023"],
    ]);
    await grafico().waitFor();
    expect(await grafico().locator("[data-rotulo]").allTextContents()).toEqual(["10/09/2023", "24/25", "25/26"]);
    const ph = [0, 1, 2].map((i) => br(resumo(i).laudo.phCaCl2!, 2));
    expect(await grafico().locator("[data-valor]").allTextContents()).toEqual(ph);
    await c.foto("historico-evolucao");
    await p().getByRole("button", { name: "m%", exact: true }).click();
    expect(await grafico().locator("[data-valor]").allTextContents()).toEqual([0, 1, 2].map((i) => br(resumo(i).laudo.mPercent!, 1)));
  });

  test("comparison: newer picked first still goes right; m% falling is a gain, rising a loss; products against the engine's totals", async () => {
    await caixa("Análise 25/26").click();
    await caixa("Levantamento inicial").click();
    await p().getByRole("button", { name: "Comparar safras" }).click();
    const cartao = p().locator(".rounded-xl").filter({ hasText: "Visão geral" });
    await cartao.waitFor();
    expect((await cartao.locator("h3").innerText()).replace(/\s+/g, " ")).toBe("Levantamento inicial Safra 25/26");
    const linha = (rotulo: string) => cartao.locator("tr").filter({ has: p().locator("td", { hasText: new RegExp(`^${rotulo.replace(/[()%]/g, "\\$&")}$`) }) });
    const celulas = async (rotulo: string) => (await linha(rotulo).locator("td").allInnerTexts()).map((t) => t.trim());
    const [a, b] = [resumo(0), resumo(2)];
    expect(await celulas("Área (ha)")).toEqual(["Área (ha)", br(a.areaHa, 2), br(b.areaHa, 2), "0"]);
    expect(await celulas("Zonas")).toEqual(["Zonas", "4", "4", "0"]);
    const marca = (rotulo: string) => linha(rotulo).locator("[data-variacao]");
    expect(await marca("m%").getAttribute("data-variacao")).toBe("melhora");
    expect(await marca("m%").getAttribute("class")).toContain("text-emerald-600");
    expect(await marca("pH CaCl₂").getAttribute("data-variacao")).toBe("melhora");
    for (const i of b.insumos) {
      const outro = a.insumos.find((x) => x.produtoId === i.produtoId);
      const casas = i.unidade === "t/ha" ? 1 : 0;
      const rotulo = `${i.nome} (${i.unidade.replace("/ha", "")})`;
      expect(await celulas(rotulo)).toEqual([rotulo, outro ? br(outro.totalNaArea, casas) : "—", br(i.totalNaArea, casas), expect.any(String)]);
    }
    await c.foto("historico-comparacao");

    // 24/25 → 25/26: m% rose from 12 to 15, shown in red with an arrow up.
    await caixa("Levantamento inicial").click();
    await caixa("Análise 24/25").click();
    await p().getByRole("button", { name: "Comparar safras" }).click();
    await expect.poll(async () => (await cartao.locator("h3").innerText()).replace(/\s+/g, " ")).toBe("Safra 24/25 Safra 25/26");
    expect(await marca("m%").getAttribute("data-variacao")).toBe("piora");
    expect(await marca("m%").getAttribute("class")).toContain("text-red-600");
    expect((await linha("m%").locator("td").last().innerText()).trim()).toBe(br(resumo(2).laudo.mPercent! - resumo(1).laudo.mPercent!, 1));
  });

  test("the evolution report: its text read by pdftotext and its pages drawn by pdftoppm", async () => {
    const [download] = await Promise.all([p().waitForEvent("download"), p().getByRole("button", { name: "Exportar PDF" }).click()]);
    expect(download.suggestedFilename()).toBe("evolucao-Talho_Norte.pdf");
    const arquivo = join(ARTEFATOS, "evolucao-talhao.pdf");
    await download.saveAs(arquivo);
    const texto = execFileSync("pdftotext", ["-layout", arquivo, "-"], { encoding: "utf8" });
    for (const esperado of ["Lavrinox", "Evolução do talhão", "Talhão: Talhão Norte", "pH CaCl2", "P (mg/dm3)", "Argila %", "Parâmetro"]) {
      expect(texto).toContain(esperado);
    }
    const linhaV = texto.split("\n").find((l) => l.trim().startsWith("V%") && l.includes("—") === false && /\d/.test(l))!;
    expect(linhaV.trim().split(/\s{2,}/)).toEqual(["V%", ...[0, 1, 2].map((i) => br(resumo(i).laudo.vPercent!, 1))]);
    execFileSync("pdftoppm", ["-png", "-r", "60", arquivo, join(ARTEFATOS, "evolucao-pagina")]);
    expect((await readFile(join(ARTEFATOS, "evolucao-pagina-1.png"))).length).toBeGreaterThan(5000);
  });

  test("a viewer sees no Nova análise and still compares", async () => {
    await c.sair();
    await c.entrar(VISUALIZADOR.email, VISUALIZADOR.senha);
    await c.irPara(`/talhoes/${fieldId}/historico`);
    await grafico().waitFor();
    expect(await p().getByRole("button", { name: "Nova análise" }).count()).toBe(0);
    await caixa("Análise 24/25").click();
    await caixa("Análise 25/26").click();
    await p().getByRole("button", { name: "Comparar safras" }).click();
    await p().getByText("Laudo — médias do talhão").waitFor();
    expect(c.errosDePagina).toEqual([]);
  });
});
