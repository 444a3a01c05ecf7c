// The organisation's configuration under concurrent saves: a save is taken only over the
// version it was read at, and the page's save makes its one change again on a newer document.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { alterarConfigConta, alterarFaixasConta, substituirOuAcrescentar } from "../../web/solo/alterarConfigConta";
import { carregarConfigConta, type AcessoConfigConta } from "../../web/solo/configOrganizacao";
import type { FaixasPorParametro } from "../../web/solo/tipos";
import { codigo, emailUnico, entrar, falha, iniciarServico, pararEApagar, registrar, versaoConfig, type Conta, type Servico } from "./apoio";

let s: Servico;
let dono: Conta;
let colegas: [Conta, Conta];

beforeAll(async () => {
  s = await iniciarServico();
  dono = await registrar(s.url);
  const admins: Conta[] = [];
  for (const nome of ["Ana", "Bruno"]) {
    const email = emailUnico(nome.toLowerCase());
    await dono.api.org.createMember.mutate({ nome, email, senha: "senha-admin-1", role: "ADMIN" });
    admins.push(await entrar(s.url, email, "senha-admin-1"));
  }
  colegas = admins as [Conta, Conta];
});
afterAll(() => pararEApagar(s));

const ROUNDS = 20;

/** The page's access to the configuration, through one member's session. */
const acessoDe = (c: Conta): AcessoConfigConta => ({
  getConfig: () => c.api.org.getConfig.query(),
  setConfig: (config, versao) => c.api.org.setConfig.mutate({ config, versao }),
});

const produto = (id: string) => ({ id, nome: id, unidade: "kg/ha", tipoFormula: "dose_fixa" as const, params: { dose: 1 } });
const formula = (id: string) => ({ id, nome: id, expressao: "1" });

describe("org.setConfig", () => {
  it("answers a version with the document; a save over a version that is no longer stored is refused and changes nothing", async () => {
    const { config, versao } = await dono.api.org.getConfig.query();
    expect(config).toBeNull();
    expect(versao).toMatch(/^[0-9a-f]{16,}$/);
    await dono.api.org.setConfig.mutate({ config: { produtos: [produto("primeiro")] }, versao });
    const depois = await dono.api.org.getConfig.query();
    expect(depois.versao).not.toBe(versao);

    const e = await falha(dono.api.org.setConfig.mutate({ config: { produtos: [produto("atrasado")] }, versao }));
    expect(codigo(e)).toBe("CONFLICT");
    expect(e.message).toBe(
      "A configuração da conta mudou enquanto você editava (outra pessoa salvou antes). Recarregue a página e tente de novo.",
    );
    expect(await dono.api.org.getConfig.query()).toEqual(depois);
  });

  it("refuses a save that names no version, whatever is stored", async () => {
    const e = await falha(dono.api.org.setConfig.mutate({ config: { produtos: [] } }));
    expect(codigo(e)).toBe("BAD_REQUEST");
    expect(e.message).toBe("Informe a versão da configuração que foi lida.");
    expect((await dono.api.org.getConfig.query()).config).toEqual({ produtos: [produto("primeiro")] });
  });

  it("the same document saved again keeps its version", async () => {
    const { config, versao } = await dono.api.org.getConfig.query();
    await dono.api.org.setConfig.mutate({ config, versao });
    expect(await versaoConfig(dono)).toBe(versao);
  });

  it(`two administrators who read the same version and save at once: one is taken, the other refused (${ROUNDS} rounds)`, async () => {
    const perdidos: string[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      const lidas = await Promise.all(colegas.map((c) => c.api.org.getConfig.query()));
      const salvas = await Promise.allSettled(
        colegas.map((c, k) => {
          const { config, versao } = lidas[k];
          return c.api.org.setConfig.mutate({ config: { ...config, produtos: [...(config?.produtos ?? []), produto(`r${i}-${k}`)] }, versao });
        }),
      );
      expect(salvas.map((r) => r.status).sort()).toEqual(["fulfilled", "rejected"]);
      const guardados = ((await dono.api.org.getConfig.query()).config.produtos as { id: string }[]).map((p) => p.id);
      salvas.forEach((r, k) => r.status === "fulfilled" && !guardados.includes(`r${i}-${k}`) && perdidos.push(`r${i}-${k}`));
    }
    expect(perdidos).toEqual([]);
  });

  it(`the pages' saves: a product and a formula added at the same moment are both kept (${ROUNDS} rounds)`, async () => {
    const [ana, bruno] = colegas.map(acessoDe);
    for (let i = 0; i < ROUNDS; i++)
      await Promise.all([
        alterarConfigConta("produtos", (l) => substituirOuAcrescentar(l, produto(`p${i}`)), ana),
        alterarConfigConta("formulas", (l) => substituirOuAcrescentar(l, formula(`f${i}`)), bruno),
        alterarConfigConta("produtos", (l) => substituirOuAcrescentar(l, produto(`q${i}`)), bruno),
      ]);
    const { config } = await dono.api.org.getConfig.query();
    const ids = (l: { id: string }[]) => l.map((x) => x.id);
    const esperados = (prefixo: string) => Array.from({ length: ROUNDS }, (_, i) => `${prefixo}${i}`);
    expect(ids(config.produtos)).toEqual(expect.arrayContaining([...esperados("p"), ...esperados("q")]));
    expect(ids(config.formulas)).toEqual(esperados("f"));
  });

  it(`the pages' band saves: two colleagues who loaded the same bands edit different parameters at once, both edits are kept (${ROUNDS} rounds)`, async () => {
    const acessos = colegas.map(acessoDe);
    const comClasse = (faixas: FaixasPorParametro, chave: string, classe: string) => ({
      ...faixas,
      [chave]: faixas[chave].map((b, i) => (i === 0 ? { ...b, classe } : b)),
    });
    for (let i = 0; i < ROUNDS; i++) {
      const carregadas = await Promise.all(acessos.map((a) => carregarConfigConta(a)));
      await Promise.all(
        (["k", "mg"] as const).map((chave, n) =>
          alterarFaixasConta(carregadas[n].faixas, comClasse(carregadas[n].faixas, chave, `${chave}${i}`), acessos[n]),
        ),
      );
      const { faixas } = (await dono.api.org.getConfig.query()).config as { faixas: FaixasPorParametro };
      expect([faixas.k[0].classe, faixas.mg[0].classe]).toEqual([`k${i}`, `mg${i}`]);
    }
  });
});
