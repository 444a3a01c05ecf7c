// What the imagery keeps and takes in: the cache within its bound (outlines
// no field has any more go first, then the least recently used), catalogue
// answers read with a size cap, items outside the period or with impossible
// dates left out, and a full disk that stores nothing partial and lets the
// writes resume once space returns.
import { spawnSync } from "node:child_process";
import { closeSync, ftruncateSync, openSync, readFileSync, rmSync, writeSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import {
  codigo, desmontarTmpfs, entrar, esperar, iniciarServico, montarTmpfs, pararEApagar, registrar, type Conta, type Servico,
} from "./apoio";
import { CAMPO, D, EXT } from "./apoio/catalogo-exemplo";
import { cenaUniforme, diasAtras, iniciarCatalogoStac, poligonoWgs84, type CenaFixture } from "./apoio/catalogo-stac";
import { ateCompletar, composicao, primeiroErroDaSerie, talhao } from "./apoio/imagens";

/** A square of `lado` metres from (x, y), in UTM metres. */
function quadrado(x: number, y: number, lado: number): [number, number][] {
  return [[x, y], [x + lado, y], [x + lado, y + lado], [x, y + lado]];
}

/** Two passes of the last 12 months over a tile, sharing the files of an older one. */
function duasPassagens(extensao: CenaFixture["extensao"]): CenaFixture[] {
  const base = cenaUniforme("BASE", D.antiga, "0.6", extensao);
  return [base, { ...base, id: "P1", data: D.b, arquivosDe: "BASE" }, { ...base, id: "P2", data: D.h, arquivosDe: "BASE" }];
}

describe("o cache das imagens tem limite", () => {
  it("passado o limite saem primeiro os contornos que nenhum talhão tem mais, depois os menos usados", async () => {
    // 3 km squares on 10 m cells: 360 KB a clean pass, 720 KB an outline; 2 MB hold two of them.
    const cat = await iniciarCatalogoStac({ cenas: duasPassagens([494000, 8334000, 506000, 8346000]) });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--cache-imagens", "2", "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const antigo = poligonoWgs84(quadrado(495000, 8335000, 3000));
      const g = await talhao(dono, poligonoWgs84(quadrado(500000, 8335000, 3000)));
      const f = await talhao(dono, antigo);
      expect((await ateCompletar(dono, g, 12)).pontos).toHaveLength(2);
      expect((await ateCompletar(dono, f, 12)).pontos).toHaveLength(2);

      // One vertex of f moved: its former outline is no field's any more, and goes
      // before g's, though g's was used first.
      const movido = structuredClone(antigo);
      movido.coordinates[0][2] = [movido.coordinates[0][2][0] + 0.0002, movido.coordinates[0][2][1]];
      await dono.api.fields.update.mutate({ id: f, geojson: movido });
      expect((await ateCompletar(dono, f, 12)).pontos).toHaveLength(2);
      for (const inicio = Date.now(); !/contornos apagados do cache/.test(svc.registro()); await esperar(100))
        expect(Date.now() - inicio).toBeLessThan(10000);
      cat.zerarContagem();
      await ateCompletar(dono, g, 12);
      await ateCompletar(dono, f, 12);
      expect(cat.buscas).toHaveLength(0);
      expect(cat.arquivos).toHaveLength(0);

      // The former outline is read again when asked for; then g's, now the least
      // recently used, is the one to go.
      expect((await composicao(dono, { contorno: antigo, meses: 12 })).valores).toContain(0.6);
      expect(cat.buscas.length).toBeGreaterThan(0);
      await esperar(1000);
      cat.zerarContagem();
      await ateCompletar(dono, f, 12);
      expect(cat.buscas).toHaveLength(0);
      expect((await ateCompletar(dono, g, 12)).pontos).toHaveLength(2);
      expect(cat.buscas.length).toBeGreaterThan(0);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 90000);
});

/** Bytes of imagery the database holds: the grids and the scene lists. */
function bytesGuardados(dados: string): number {
  const sql = "SELECT (SELECT COALESCE(SUM(length(valores)), 0) FROM imagens_grades) + (SELECT COALESCE(SUM(length(cenas)), 0) FROM imagens_passagens)";
  return Number(spawnSync("sqlite3", [path.join(dados, "lavrinox.db"), sql], { encoding: "utf8" }).stdout.trim());
}

describe("a poda não se repete à toa", () => {
  it("com o limite passado só por contornos em uso, não roda de novo a cada passagem lida", async () => {
    // Ten 360 KB passes of one outline under a 1 MB bound: past it from the third on, while the outline fills.
    const base = cenaUniforme("BASE", D.antiga, "0.6", [494000, 8334000, 506000, 8346000]);
    const datas = Array.from({ length: 10 }, (_, i) => diasAtras(20 + 30 * i));
    const cenas = [base, ...datas.map((data, i) => ({ ...base, id: `P${i}`, data, arquivosDe: "BASE" }))];
    const cat = await iniciarCatalogoStac({ cenas });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--cache-imagens", "1", "--fios-imagens", "1", "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(quadrado(495000, 8335000, 3000)));
      expect((await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).preenchendo).toBe(true);
      // Once filled it is no longer in use, and goes (nothing asks for it again here).
      for (const inicio = Date.now(); !/1 contornos apagados do cache/.test(svc.registro()); await esperar(100))
        expect(Date.now() - inicio).toBeLessThan(20000);
      // While it filled, past the bound from its third pass on, one pass found nothing to drop.
      expect(svc.registro().match(/contornos apagados do cache/g)).toEqual(["contornos apagados do cache", "contornos apagados do cache"]);
      expect(svc.registro()).toMatch(/0 contornos apagados do cache[^]*1 contornos apagados do cache/);
      expect(bytesGuardados(svc.dados)).toBe(0);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 60000);
});

describe("qual contorno sai primeiro", () => {
  interface Contexto {
    svc: Servico;
    dono: Conta;
    reiniciar(): Promise<void>;
  }
  // Three 720 KB outlines under a 2 MB bound: the third one makes one of the first two go.
  const [A, B, C] = [quadrado(495000, 8335000, 3000), quadrado(500000, 8335000, 3000), quadrado(495000, 8340000, 3000)].map((q) =>
    poligonoWgs84(q),
  );
  const CASOS: { caso: string; montar(c: Contexto): Promise<{ fica(): Promise<unknown>; sai(): Promise<unknown> }> }[] = [
    {
      caso: "o de um talhão apagado, mesmo usado por último",
      async montar(c) {
        const g = await talhao(c.dono, A);
        await ateCompletar(c.dono, g, 12);
        const f = await talhao(c.dono, B);
        await ateCompletar(c.dono, f, 12);
        await c.dono.api.fields.remove.mutate({ id: f });
        return { fica: () => ateCompletar(c.dono, g, 12), sai: () => composicao(c.dono, { contorno: B, meses: 12 }) };
      },
    },
    {
      // The editor names the field it draws for before the outline is saved.
      caso: "pelo uso, o que o editor mandou com um talhão que ainda não o tem",
      async montar(c) {
        const g = await talhao(c.dono, A);
        await ateCompletar(c.dono, g, 12);
        await esperar(1100);
        const novo = await talhao(c.dono);
        await composicao(c.dono, { contorno: B, meses: 12, fieldId: novo });
        return { fica: () => composicao(c.dono, { contorno: B, meses: 12, fieldId: novo }), sai: () => ateCompletar(c.dono, g, 12) };
      },
    },
    {
      caso: "pelo último uso, também depois de um reinício",
      async montar(c) {
        const g = await talhao(c.dono, A);
        await ateCompletar(c.dono, g, 12);
        await esperar(1100);
        const f = await talhao(c.dono, B);
        await ateCompletar(c.dono, f, 12);
        await esperar(1100);
        await c.dono.api.monitoring.serie.query({ fieldId: g, meses: 12 });
        await c.reiniciar();
        return { fica: () => ateCompletar(c.dono, g, 12), sai: () => ateCompletar(c.dono, f, 12) };
      },
    },
  ];

  it.each(CASOS)("$caso", async ({ montar }) => {
    const cat = await iniciarCatalogoStac({ cenas: duasPassagens([494000, 8334000, 506000, 8346000]) });
    const args = [...cat.argsServico(), "--cache-imagens", "2", "--silencioso"];
    const svc = await iniciarServico({ args });
    const c: Contexto = {
      svc,
      dono: await registrar(svc.url),
      async reiniciar() {
        await c.svc.parar();
        c.svc = await iniciarServico({ dados: c.svc.dados, args });
        c.dono = await entrar(c.svc.url, c.dono.email, c.dono.senha);
      },
    };
    try {
      const { fica, sai } = await montar(c);
      await ateCompletar(c.dono, await talhao(c.dono, C), 12);
      for (const inicio = Date.now(); !/[1-9]\d* contornos apagados do cache/.test(c.svc.registro()); await esperar(100))
        expect(Date.now() - inicio).toBeLessThan(10000);
      expect(bytesGuardados(c.svc.dados)).toBeLessThanOrEqual(2 * 1024 * 1024);
      cat.zerarContagem();
      await fica();
      expect(cat.buscas).toHaveLength(0);
      await sai();
      expect(cat.buscas.length).toBeGreaterThan(0);
    } finally {
      await pararEApagar(c.svc);
      await cat.parar();
    }
  }, 90000);
});

describe("o que vem do catálogo é lido com limites", () => {
  const ENORME = "O catálogo de imagens de satélite deu uma resposta grande demais; a busca foi interrompida.";
  const DEMAIS = "O catálogo de imagens de satélite devolveu cenas demais para este contorno e período; a busca foi interrompida.";
  const H = cenaUniforme("H", D.h, "0.2", EXT);
  /** More tiles of H's date, with H's files. */
  const copias = (n: number): CenaFixture[] => Array.from({ length: n }, (_, i) => ({ ...H, id: `H${i}`, arquivosDe: "H" }));
  it.each([
    { caso: "uma resposta enorme com Content-Length", opcoes: { cenas: [H], enchimentoBytes: 64 << 20, comTamanho: true }, mensagem: ENORME, memoria: true },
    { caso: "uma resposta enorme em partes, sem Content-Length", opcoes: { cenas: [H], enchimentoBytes: 64 << 20 }, mensagem: ENORME, memoria: true },
    // Each page within the answer's cap; eleven of them pass 64 MB.
    { caso: "páginas que juntas passam de 64 MB", opcoes: { cenas: [H, ...copias(11)], porPagina: 1, enchimentoBytes: 6 << 20 }, mensagem: DEMAIS, memoria: false },
    // A catalogue that ignores the page size asked for: two pages, 10 001 items.
    { caso: "mais de 10 000 cenas em todas as páginas", opcoes: { cenas: [H, ...copias(10000)], paginaFixa: 5001 }, mensagem: DEMAIS, memoria: false },
  ])("$caso: recusada, sem nada guardado", async ({ opcoes, mensagem, memoria }) => {
    const cat = await iniciarCatalogoStac(opcoes);
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--silencioso"] });
    try {
      const rss = () => Number(/^VmRSS:\s+(\d+)/m.exec(readFileSync(`/proc/${svc.processo.pid}/status`, "utf8"))![1]) * 1024;
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      const antes = rss();
      const erro = await primeiroErroDaSerie(dono, fieldId, 30000);
      expect(erro.message).toBe(mensagem);
      if (memoria) expect(rss() - antes).toBeLessThan(40 * 1024 * 1024);
      expect(cat.arquivos).toHaveLength(0);
      expect(bytesGuardados(svc.dados)).toBe(0);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 60000);

  it("itens fora do período pedido ou com datas impossíveis ficam de fora", async () => {
    const cat = await iniciarCatalogoStac({
      semFiltroDePeriodo: true,
      cenas: [
        cenaUniforme("H", D.h, "0.2", EXT),
        cenaUniforme("INVALIDA", "2026-13-45", "0.4", EXT),
        cenaUniforme("ANTIGA", D.antiga, "0.6", EXT),
      ],
    });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      expect((await ateCompletar(dono, fieldId, 12)).pontos).toEqual([{ data: D.h, ndviMedio: 0.2 }]);
      expect(cat.arquivos.every((a) => a.caminho.startsWith("/cogs/H/"))).toBe(true);
      // The old pass counts for a period that holds it.
      expect((await ateCompletar(dono, fieldId, 24)).pontos).toEqual([
        { data: D.antiga, ndviMedio: 0.6 },
        { data: D.h, ndviMedio: 0.2 },
      ]);
      expect(cat.arquivos.some((a) => a.caminho.startsWith("/cogs/INVALIDA/"))).toBe(false);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  });
});

/** Fills the file system of `arquivo` to the last byte; the filler's size. */
function encher(arquivo: string): number {
  const fd = openSync(arquivo, "w");
  const bloco = Buffer.alloc(64 * 1024, 1);
  let total = 0;
  try {
    for (;;) total += writeSync(fd, bloco);
  } catch (e: any) {
    if (e.code !== "ENOSPC") throw e;
  } finally {
    closeSync(fd);
  }
  return total;
}

describe("disco cheio", () => {
  it("nada guardado pela metade, a mensagem diz que falta espaço, e tudo volta quando o espaço volta", async (ctx) => {
    const { pasta: disco, motivo } = montarTmpfs(48);
    if (!disco) return ctx.skip(`não foi possível montar um tmpfs (${motivo})`);
    // Six passes over a 1 km field: 40 KB a grid.
    const ext: CenaFixture["extensao"] = [499000, 8339000, 501200, 8341200];
    const valores = ["0.2", "0.4", "0.5", "0.6", "0.2", "0.4"] as const;
    const dias = [D.a, D.b, D.c, D.d, D.f, D.h];
    const cenas = dias.map((d, i) => cenaUniforme(`S${i}`, d, valores[i], ext));
    const esperado = dias.map((data, i) => ({ data, ndviMedio: Number(valores[i]) }));
    const cat = await iniciarCatalogoStac({ cenas });
    const dados = path.join(disco, "dados");
    let svc = await iniciarServico({ dados, args: [...cat.argsServico(), "--fios-imagens", "1", "--silencioso"] });
    const enchimento = path.join(disco, "enchimento");
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(quadrado(500000, 8340000, 1000)));
      // Room for a little more than the search and a pass or two.
      const total = encher(enchimento);
      const fd = openSync(enchimento, "r+");
      ftruncateSync(fd, total - 120 * 1024);
      closeSync(fd);

      const vistos: any[] = [];
      let erro: any;
      for (const inicio = Date.now(); !erro && Date.now() - inicio < 30000; await esperar(200)) {
        try {
          vistos.push(...(await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).pontos);
        } catch (e) {
          erro = e;
        }
      }
      expect(erro?.message).toBe("Não há espaço livre no disco do serviço Lavrinox. Libere espaço no disco e tente novamente.");
      expect(codigo(erro)).toBe("SERVICE_UNAVAILABLE");
      // Whatever was answered was a whole pass with its right value.
      for (const p of vistos) expect(esperado).toContainEqual(p);

      rmSync(enchimento);
      await esperar(6000);
      expect((await ateCompletar(dono, fieldId, 12, 30000)).pontos).toEqual(esperado);
      // And so after a restart.
      await svc.parar();
      svc = await iniciarServico({ dados, args: [...cat.argsServico(), "--silencioso"] });
      const s = await entrar(svc.url, dono.email, dono.senha);
      expect(await s.api.monitoring.serie.query({ fieldId, meses: 12 })).toEqual({ pontos: esperado, preenchendo: false });
    } finally {
      await svc.parar();
      await cat.parar();
      await desmontarTmpfs(disco);
    }
  }, 90000);
});
