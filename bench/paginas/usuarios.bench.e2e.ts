// Platform users page with 10,000 users: opening, searching and paging, next to the
// service's own answer time for the same lists.
import { afterAll, beforeAll, expect, test } from "vitest";
import { abrirCenario, type Cenario } from "../../e2e/apoio/cenario";
import { COMO_O_NAVEGADOR, RODADAS, consulta, cronometrar, linha, ms } from "./medir";

const USUARIOS = 10000;
const ADMIN = { email: "plataforma@lavrinox.local", senha: "painel-geral-9" };
let c: Cenario;
let token: string;

beforeAll(async () => {
  c = await abrirCenario({ direto: true });
  c.servico.adminPlataforma(ADMIN.email, ADMIN.senha);
  const serie = (n: number) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;
  c.servico.sql(`BEGIN;
    ${serie(USUARIOS / 10)} INSERT INTO organizacoes (id, nome, tipo, criado_em)
      SELECT 'org' || i, 'Organização Agrícola ' || i, 'PRESTADOR', '2025-01-01T12:00:00Z' FROM n;
    ${serie(USUARIOS)} INSERT INTO usuarios (id, nome, email, senha_hash, criado_em)
      SELECT 'u' || i, 'Pessoa Usuária ' || i, 'pessoa' || i || '@exemplo.com.br', 'x', '2025-01-01T12:00:00Z' FROM n;
    ${serie(USUARIOS)} INSERT INTO membros (org_id, usuario_id, papel, criado_em)
      SELECT 'org' || ((i - 1) / 10 + 1), 'u' || i, CASE WHEN i % 10 = 1 THEN 'OWNER' ELSE 'AGRONOMO' END, '2025-01-01T12:00:00Z' FROM n;
    COMMIT;`);
  token = await c.tokenDe(ADMIN.email, ADMIN.senha);
  await c.abrir("/");
  await c.entrar(ADMIN.email, ADMIN.senha);
});

afterAll(() => c?.fechar());

async function chamada(input: object, codificacao = "identity"): Promise<number> {
  const inicio = performance.now();
  expect((await consulta<unknown[]>(c.servico.base, token, "platform.usuarios", input, codificacao)).length).toBeGreaterThan(0);
  return performance.now() - inicio;
}

test("platform users page with 10,000 users", async () => {
  const total = USUARIOS + 1;
  console.log(`== usuários da plataforma (${total} usuários, ${RODADAS} rodadas)`);
  linha(`serviço, platform.usuarios {} (todos), sem compressão: ${ms(await cronometrar(RODADAS, () => chamada({})))}`);
  linha(`serviço, platform.usuarios {} (todos), com o accept-encoding do navegador: ${ms(await cronometrar(RODADAS, () => chamada({}, COMO_O_NAVEGADOR)))}`);
  linha(`serviço, platform.usuarios {busca: "usuária 99"}: ${ms(await cronometrar(RODADAS, () => chamada({ busca: "usuária 99" }, COMO_O_NAVEGADOR)))}`);

  const p = c.pagina;
  const abertura = await cronometrar(RODADAS, async () => {
    await c.irPara("/admin");
    await p.getByText("Visão geral da plataforma Lavrinox.").waitFor();
    const inicio = performance.now();
    await c.irPara("/admin/usuarios");
    await p.getByText(`${total} usuários —`).waitFor();
    await p.getByText("Página 1 de 1001").waitFor();
    return performance.now() - inicio;
  });
  linha(`página aberta até a primeira página da lista (inclui a espera de 250 ms da busca): ${ms(abertura)}`);

  const campo = p.getByPlaceholder("Buscar por nome ou e-mail");
  const busca = await cronometrar(RODADAS, async () => {
    await campo.fill("");
    await p.getByText(`${total} usuários —`).waitFor();
    const inicio = performance.now();
    await campo.fill("usuária 99");
    await p.getByText("111 usuários —").waitFor();
    return performance.now() - inicio;
  });
  linha(`busca digitada até a lista filtrada (inclui 250 ms de espera): ${ms(busca)}`);

  await campo.fill("");
  await p.getByText(`${total} usuários —`).waitFor();
  const pagina = await cronometrar(RODADAS, async () => {
    const inicio = performance.now();
    await p.getByRole("button", { name: /Próxima/ }).click();
    await p.getByText(/Página \d+ de 1001/).filter({ hasNotText: "Página 1 de" }).waitFor();
    const t = performance.now() - inicio;
    await p.getByRole("button", { name: /Anterior/ }).click();
    await p.getByText("Página 1 de 1001").waitFor();
    return t;
  });
  linha(`troca de página (10 linhas): ${ms(pagina)}`);
  const heap = await p.evaluate(() => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0);
  linha(`heap JS da página com a lista carregada: ${(heap / 1048576).toFixed(1)} MiB`);
});
