// A service with a large portfolio: the consultant's one seeded through the procedures, with real zone
// sets and reports (bench/servico/semear.py); the growth series straight into its database (one SQL
// statement per table), which procedures would take too long to write at 50,000 records per list.
import { spawnSync } from "node:child_process";
import { iniciarServico, type Servico } from "../../e2e/apoio/servico";
import { formulasExemplo, produtosPadrao } from "../../web/solo/catalogo";

export interface Tamanho {
  rotulo: string;
  produtores: number;
  fazendas: number;
  talhoes: number;
  analises: number;
  /** Seeded through the procedures; otherwise with SQL, each analysis's report and geometry documents of `documento` characters. */
  porProcedimentos?: boolean;
  documento?: number;
  /** Searches typed into the lists, by page name, where the seeded names differ from the SQL ones. */
  buscas?: Record<string, string>;
}

export const DONO = { nome: "Marina Duarte", email: "marina@agrosul.com.br", senha: "terra-roxa-1", organizacaoNome: "Agro Sul Consultoria" };

const serie = (n: number) => `WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ${n})`;
const UFS = "'MT','GO','MS','PR','BA','MG','SP','TO'";

export interface Carteira {
  servico: Servico;
  tokens: { accessToken: string; refreshToken: string };
}

export async function carteira(t: Tamanho): Promise<Carteira> {
  const servico = await iniciarServico({ linkRedefinicao: "http://127.0.0.1/#/" });
  const tokens = await servico.cliente().auth.register.mutate(DONO);
  const dono = servico.cliente(tokens.accessToken);
  const org = (await dono.auth.me.query()).orgAtual!.id;
  const { versao } = await dono.org.getConfig.query();
  await dono.org.setConfig.mutate({ config: { produtos: produtosPadrao(), formulas: formulasExemplo() }, versao });
  if (t.porProcedimentos) semear(servico, tokens.accessToken, t);
  else semearComSql(servico, org, t);
  return { servico, tokens };
}

function semear(servico: Servico, token: string, t: Tamanho) {
  const script = new URL("../servico/semear.py", import.meta.url).pathname;
  const tamanhos = [t.produtores, t.fazendas, t.talhoes, t.analises].map(String);
  const r = spawnSync("python3", [script, servico.base, token, ...tamanhos], { stdio: ["ignore", "inherit", "inherit"] });
  if (r.status !== 0) throw new Error("semear.py terminou com código " + r.status);
}

function semearComSql(servico: Servico, org: string, t: Tamanho) {
  const agora = "2025-06-01T12:00:00.000Z";
  const doc = (chave: string) => `'{"${chave}":"' || printf('%.*c', ${t.documento ?? 0}, 'x') || '"}'`;
  servico.sql(`
    ${serie(t.produtores)} INSERT INTO produtores (id, org_id, nome, documento, contato, criado_em)
      SELECT 'p' || n, '${org}', 'Produtor ' || n || ' Agropecuária',
             printf('%03d.%03d.%03d-%02d', n % 1000, (n * 7) % 1000, (n * 13) % 1000, n % 100),
             CASE WHEN n % 3 = 0 THEN NULL ELSE printf('(66) 9%04d-%04d', n % 10000, (n * 3) % 10000) END, '${agora}' FROM s;
    ${serie(t.fazendas)} INSERT INTO fazendas (id, org_id, producer_id, nome, municipio, uf, criado_em)
      SELECT 'f' || n, '${org}', 'p' || ((n - 1) % ${t.produtores} + 1), 'Fazenda ' || n, 'Município ' || (n % 300),
             json_extract(json_array(${UFS}), '$[' || (n % 8) || ']'), '${agora}' FROM s;
    ${serie(t.talhoes)} INSERT INTO talhoes (id, org_id, farm_id, nome, area_ha, criado_em)
      SELECT 't' || n, '${org}', 'f' || ((n - 1) % ${t.fazendas} + 1), 'Talhão ' || n, 10 + (n % 400) * 0.731, '${agora}' FROM s;
    ${serie(t.analises)} INSERT INTO analises (id, org_id, farm_id, field_id, nome, safra, status, assinado_em, laudo, geometria,
                                                criado_em, atualizado_em, ordem)
      SELECT 'a' || n, '${org}', 'f' || ((n - 1) % ${t.talhoes} % ${t.fazendas} + 1), 't' || ((n - 1) % ${t.talhoes} + 1),
             'Análise ' || n, '2024/25', CASE WHEN n % 4 = 0 THEN 'CONCLUIDA' ELSE 'RASCUNHO' END,
             CASE WHEN n % 5 = 0 THEN '${agora}' END, ${doc("laudo")}, ${doc("geometria")}, '${agora}', '${agora}', n FROM s;
  `);
}
