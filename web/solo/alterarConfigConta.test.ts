import { describe, expect, test } from "vitest";
import { alterarConfigConta, alterarFaixasConta, semId, substituirOuAcrescentar } from "./alterarConfigConta";
import type { AcessoConfigConta } from "./configOrganizacao";
import { documentoConfig } from "./teste/documentoConfig";
import { FAIXAS_PADRAO, faixasPadrao } from "./faixas";
import type { FaixasPorParametro, Formula, Produto } from "./tipos";

const produto = (id: string, nome = id): Produto => ({ id, nome, unidade: "kg/ha", tipoFormula: "dose_fixa", params: { dose: 1 } });
const formula = (id: string): Formula => ({ id, nome: id, expressao: "1" });

describe("one list changed on the stored document", () => {
  test("a products edit keeps formulas and products that others saved after the page loaded", async () => {
    const doc = documentoConfig({ produtos: [produto("a"), produto("b")], formulas: [formula("f1")] });
    // Someone else adds a product and a formula after this page read the document.
    await alterarConfigConta("produtos", (l) => [...l, produto("c")], doc.acesso);
    await alterarConfigConta("formulas", (l) => [...l, formula("f2")], doc.acesso);

    const gravada = await alterarConfigConta("produtos", (l) => substituirOuAcrescentar(l, produto("a", "A editado")), doc.acesso);
    expect(gravada.map((p) => p.nome)).toEqual(["A editado", "b", "c"]);
    expect(doc.atual()?.formulas?.map((f) => f.id)).toEqual(["f1", "f2"]);
  });

  test("an edit that lost the race to another person's is made again on their document", async () => {
    const doc = documentoConfig({ produtos: [produto("a")], formulas: [] });
    doc.antesDaGravacao((c) => ({ ...c, produtos: [...(c?.produtos ?? []), produto("do-colega")] }));
    const gravada = await alterarConfigConta("produtos", (l) => [...l, produto("meu")], doc.acesso);
    expect(gravada.map((p) => p.id)).toEqual(["a", "do-colega", "meu"]);
    expect(doc.atual()?.produtos?.map((p) => p.id)).toEqual(["a", "do-colega", "meu"]);
  });

  test("a formulas save never writes the products page's defaults over stored products", async () => {
    const doc = documentoConfig({ produtos: [produto("proprio")], formulas: [] });
    await alterarConfigConta("formulas", (l) => [...l, formula("f1")], doc.acesso);
    expect(doc.atual()?.produtos?.map((p) => p.id)).toEqual(["proprio"]);
  });

  test("on a new organisation's empty document the change starts from the defaults and stores every key", async () => {
    const doc = documentoConfig(null);
    await alterarConfigConta("produtos", (l) => semId(l, "ureia"), doc.acesso);
    const salvo = doc.atual()!;
    expect(salvo.produtos).toHaveLength(14);
    expect(salvo.formulas).toEqual([]);
    expect(salvo.faixas).toEqual(FAIXAS_PADRAO);
  });

  test("a failed read writes nothing and passes the error on", async () => {
    const doc = documentoConfig({ produtos: [] });
    const erro = new Error("Sem permissão.");
    const acesso: AcessoConfigConta = { ...doc.acesso, getConfig: () => Promise.reject(erro) };
    await expect(alterarConfigConta("produtos", () => [], acesso)).rejects.toBe(erro);
    expect(doc.escritas).toEqual([]);
  });
});

describe("bands saved from the editor", () => {
  const renomear = (faixas: FaixasPorParametro, chave: string, classe: string): FaixasPorParametro => ({
    ...faixas,
    [chave]: faixas[chave].map((b, i) => (i === 0 ? { ...b, classe } : b)),
  });

  test("only the parameters edited on the page are written; a colleague's edit of another one, before or during the save, is kept", async () => {
    const doc = documentoConfig({ produtos: [], formulas: [], faixas: faixasPadrao() });
    const carregadas = faixasPadrao();
    await alterarConfigConta("faixas", (b) => renomear(b, "k", "antes"), doc.acesso);
    doc.antesDaGravacao((c) => ({ ...c, faixas: renomear(c!.faixas!, "ca", "durante") }));

    const gravadas = await alterarFaixasConta(carregadas, renomear(carregadas, "mg", "minha"), doc.acesso);
    expect([gravadas.k[0].classe, gravadas.ca[0].classe, gravadas.mg[0].classe]).toEqual(["antes", "durante", "minha"]);
    expect(doc.atual()?.faixas).toEqual(gravadas);
    expect(gravadas.vPercent).toEqual(FAIXAS_PADRAO.vPercent);
  });

  test("a new organisation's first save stores the default bands with the edit", async () => {
    const doc = documentoConfig(null);
    await alterarFaixasConta(faixasPadrao(), renomear(faixasPadrao(), "b", "pouco"), doc.acesso);
    expect(doc.atual()?.faixas).toEqual(renomear(faixasPadrao(), "b", "pouco"));
    expect(doc.atual()?.produtos).toHaveLength(15);
  });
});

test("substituirOuAcrescentar replaces in place or appends", () => {
  expect(substituirOuAcrescentar([produto("a"), produto("b")], produto("a", "novo")).map((p) => p.nome)).toEqual(["novo", "b"]);
  expect(substituirOuAcrescentar([produto("a")], produto("z")).map((p) => p.id)).toEqual(["a", "z"]);
});
