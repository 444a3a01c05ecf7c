// Imagery under load: no call waits for imagery, one organisation's many
// outlines leave the others' calls and imagery alone, outlines past the bounds
// are refused at once, and the loopback port GDAL reads through takes
// thousands of idle connections without a thread each.
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { connect, type Socket } from "node:net";
import { describe, expect, it } from "vitest";
import { codigo, esperar, falha, iniciarServico, pararEApagar, registrar } from "./apoio";
import { CAMPO, CENAS, D, EXT, SERIE_12 } from "./apoio/catalogo-exemplo";
import { cenaUniforme, iniciarCatalogoStac, iniciarServidorMudo, poligonoWgs84, utmParaWgs84 } from "./apoio/catalogo-stac";
import { ateCompletar, talhao } from "./apoio/imagens";

/**
 * A call sent once more when its connection was closed before any answer came
 * (a kept-alive connection the service had already let go); an answer, error
 * or not, is the call's.
 */
async function semQuedaDeConexao<T>(chamada: () => Promise<T>): Promise<T> {
  try {
    return await chamada();
  } catch (e: any) {
    if (e?.data || !/fetch failed/.test(String(e?.message))) throw e;
    return chamada();
  }
}

/** How long a call takes, in ms. */
async function duracao(chamada: () => Promise<unknown>): Promise<number> {
  const t = Date.now();
  await chamada();
  return Date.now() - t;
}

/** Durations (ms) of `n` calls, one after another. */
async function duracoes(n: number, chamada: () => Promise<unknown>): Promise<number[]> {
  const r: number[] = [];
  for (let i = 0; i < n; i++) r.push(await duracao(chamada));
  return r;
}

const mediana = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

/**
 * Another organisation's calls with imagery work pending, against the same
 * calls measured in the same run without it: the median within three times
 * the baseline's (and 50 ms of scheduling), none past 2 s.
 */
function comoSemImagens(base: number[], durante: number[]) {
  expect(mediana(durante)).toBeLessThanOrEqual(3 * mediana(base) + 50);
  expect(Math.max(...durante)).toBeLessThan(2000);
}

function fiosDo(pid: number): number {
  return Number(/^Threads:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))![1]);
}

/** Loopback TCP ports the process listens on. */
function portasEscutando(pid: number): number[] {
  const inodes = new Set<string>();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const m = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
      if (m) inodes.add(m[1]);
    } catch {
      // closed meanwhile
    }
  }
  return readFileSync("/proc/net/tcp", "utf8")
    .split("\n")
    .slice(1)
    .map((l) => l.trim().split(/\s+/))
    .filter((c) => c.length > 9 && c[3] === "0A" && inodes.has(c[9]))
    .map((c) => parseInt(c[1].split(":")[1], 16));
}

function abrirConexao(porta: number): Promise<Socket> {
  return new Promise((resolve, reject) => {
    const s = connect(porta, "127.0.0.1", () => resolve(s));
    s.on("error", reject);
  });
}

describe("nenhuma chamada espera pelas imagens", () => {
  it("40 composições lentas de uma organização não seguram as chamadas nem as imagens de outra", async () => {
    // Every band-file answer takes a second.
    const cat = await iniciarCatalogoStac({ cenas: CENAS, atrasoArquivosMs: 1000 });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--silencioso"] });
    try {
      const [dono, outra] = await Promise.all([registrar(svc.url), registrar(svc.url)]);
      const campoDaOutra = await talhao(outra, poligonoWgs84(CAMPO));
      let n = 0;
      const chamadasDaOutra = async () => [
        ...(await duracoes(5, () => outra.api.producers.create.mutate({ nome: `Produtor ${n++}` }))),
        ...(await duracoes(5, () => outra.api.producers.list.query())),
      ];
      const semImagens = await chamadasDaOutra();
      // 40 outlines, each moved by a metre: 40 entries to fill.
      const contornos = Array.from({ length: 40 }, (_, i) => poligonoWgs84(CAMPO.map(([x, y]) => [x + i, y] as [number, number])));
      const t0 = Date.now();
      const respostas = await Promise.all(
        contornos.map((contorno) => semQuedaDeConexao(() => dono.api.zones.ndviComposite.mutate({ contorno }))),
      );
      expect(Date.now() - t0).toBeLessThan(5000);
      expect(respostas.every((r) => r.preenchendo === true)).toBe(true);
      // Asked again, they answer at once, still being made.
      expect(await duracao(() => dono.api.zones.ndviComposite.mutate({ contorno: contornos[0] }))).toBeLessThan(2000);

      comoSemImagens(semImagens, await chamadasDaOutra());
      // The other organisation's imagery takes its turn beside the 40.
      const s = await ateCompletar(outra, campoDaOutra, 12, 90000);
      expect(s.pontos).toEqual(SERIE_12);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 150000);
});

/** A comb-shaped outline of `dentes` teeth (4 vertices each) near (-51, -15), in degrees. */
function pente(dentes: number, passo = 1e-6, altura = 0.01) {
  const anel: [number, number][] = [];
  for (let i = 0; i < dentes; i++) {
    const x = -51 + i * 2 * passo;
    anel.push([x, -15], [x, -15 + altura], [x + passo, -15 + altura], [x + passo, -15 + 1e-4]);
  }
  anel.push([-51 + dentes * 2 * passo, -15 - 1e-4], [-51, -15 - 1e-4], [-51, -15]);
  return { type: "Polygon", coordinates: [anel] };
}

describe("contornos de uma organização sendo preenchidos ao mesmo tempo", () => {
  it("o 65º é recusado com 429; os em andamento e os de outra organização seguem", async () => {
    // A catalogue that never answers: every search waits its whole time-out.
    const mudo = await iniciarServidorMudo();
    const svc = await iniciarServico({
      args: ["--catalogo-imagens", mudo.url, "--hosts-imagens", mudo.url, "--prazo-imagens", "60", "--silencioso"],
    });
    try {
      const [dono, outra] = await Promise.all([registrar(svc.url), registrar(svc.url)]);
      const contorno = (i: number) => poligonoWgs84(CAMPO.map(([x, y]) => [x + i, y] as [number, number]));
      for (let i = 0; i < 64; i++)
        expect(await semQuedaDeConexao(() => dono.api.zones.ndviComposite.mutate({ contorno: contorno(i) }))).toEqual({ preenchendo: true });
      const e = await falha(dono.api.zones.ndviComposite.mutate({ contorno: contorno(64) }));
      expect(codigo(e)).toBe("TOO_MANY_REQUESTS");
      expect(e.data?.httpStatus).toBe(429);
      expect(e.message).toBe("Há leituras de imagens de satélite demais em andamento nesta organização. Tente novamente em alguns minutos.");
      // One of the 64 asked again is still being filled, not refused.
      expect(await dono.api.zones.ndviComposite.mutate({ contorno: contorno(0) })).toEqual({ preenchendo: true });
      expect(await outra.api.zones.ndviComposite.mutate({ contorno: contorno(64) })).toEqual({ preenchendo: true });
    } finally {
      await pararEApagar(svc);
      await mudo.parar();
    }
  }, 60000);

  it("os que só esperam para tentar de novo não ocupam vaga: com o host das bandas fora do ar, o 65º é aceito", async () => {
    // One tile of one date under each outline, 2 km apart, each with band addresses of its own.
    const ao = (i: number, [x0, y0, x1, y1]: number[]) => [x0 + 2000 * i, y0, x1 + 2000 * i, y1] as [number, number, number, number];
    const base = cenaUniforme("BASE", D.h, "0.2", ao(-5, EXT));
    const cenas = [base, ...Array.from({ length: 65 }, (_, i) => ({ ...base, id: `C${i}`, extensao: ao(i, EXT), arquivosDe: "BASE" }))];
    // Made before any search: the catalogue answers from this process, which gdaltransform holds up.
    const anel = [...CAMPO, CAMPO[0]];
    const pontos = utmParaWgs84(Array.from({ length: 65 }, (_, i) => anel.map(([x, y]) => [x + 2000 * i, y] as [number, number])).flat());
    const contorno = (i: number) => ({ type: "Polygon", coordinates: [pontos.slice(i * anel.length, (i + 1) * anel.length)] });
    const cat = await iniciarCatalogoStac({ cenas });
    cat.falhar(/^\/cogs\//, 1000000);
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--prazo-imagens", "1", "--fios-imagens", "64", "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, contorno(0));
      expect((await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).preenchendo).toBe(true);
      for (let i = 1; i < 64; i++)
        expect(await semQuedaDeConexao(() => dono.api.zones.ndviComposite.mutate({ contorno: contorno(i) }))).toEqual({ preenchendo: true });
      // The first round of each outline's date (four reads) fails; the next retry is 27 s away.
      const falhas = () => svc.registro().match(/cena C\d+ não lida/g)?.length ?? 0;
      for (const inicio = Date.now(); falhas() < 64 * 4; await esperar(200)) expect(Date.now() - inicio).toBeLessThan(45000);
      expect(await dono.api.zones.ndviComposite.mutate({ contorno: contorno(64) })).toEqual({ preenchendo: true });
      // The waiting ones are still being filled.
      expect(await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).toEqual({ pontos: [], preenchendo: true });
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 90000);
});

describe("contornos dentro dos limites", () => {
  it("mais de 50 000 vértices ou de 100 km de lado: recusado de pronto, sem segurar ninguém", async () => {
    const svc = await iniciarServico({ args: ["--catalogo-imagens", "http://127.0.0.1:9", "--silencioso"] });
    try {
      const [dono, outra] = await Promise.all([registrar(svc.url), registrar(svc.url)]);
      const campoDaOutra = await talhao(outra, poligonoWgs84(CAMPO));

      // 600 003 vertices, 12.5 MB, 33 km a side: refused, and another organisation's series answers
      // as fast as ever all the while. (Its catalogue does not answer: the series
      // may fail, only not late.)
      const serieDaOutra = () => outra.api.monitoring.serie.query({ fieldId: campoDaOutra }).catch(() => {});
      const semImagens = await duracoes(10, serieDaOutra);
      let respondida = false;
      const chamada = falha(dono.api.zones.ndviComposite.mutate({ contorno: pente(150000, 1e-6, 0.3) })).finally(() => {
        respondida = true;
      });
      const tempos: number[] = [];
      do tempos.push(await duracao(serieDaOutra));
      while (!respondida);
      comoSemImagens(semImagens, tempos);
      const e = await chamada;
      expect(codigo(e)).toBe("BAD_REQUEST");
      expect(e.message).toBe(
        "O contorno tem vértices demais para as imagens de satélite (mais de 50.000). Simplifique-o e tente novamente.",
      );

      // 49 999 vertices pass (what the catalogue makes of them is another matter).
      const aceito = await dono.api.zones.ndviComposite.mutate({ contorno: pente(12499) }).catch((e: Error) => e);
      expect(aceito instanceof Error ? aceito.message : "").not.toMatch(/vértices/);
      const largo = { type: "Polygon", coordinates: [[[-51, -15], [-49.9, -15], [-49.9, -14.9], [-51, -14.9], [-51, -15]]] };
      const e2 = await falha(dono.api.zones.ndviComposite.mutate({ contorno: largo }));
      expect(codigo(e2)).toBe("BAD_REQUEST");
      expect(e2.message).toMatch(/mais de 100 km de lado/);

      // A field saved with such an outline: its series says why.
      const grande = await talhao(dono, pente(12501));
      const e3 = await falha(dono.api.monitoring.serie.query({ fieldId: grande }));
      expect(codigo(e3)).toBe("PRECONDITION_FAILED");
      expect(e3.message).toMatch(/vértices demais/);
    } finally {
      await pararEApagar(svc);
    }
  }, 60000);
});

describe("a porta local das leituras", () => {
  it("quem não manda a cabeça em 5 s é fechado; passadas 256 à espera, a mais antiga sai", async () => {
    const svc = await iniciarServico({ args: ["--catalogo-imagens", "http://127.0.0.1:9", "--silencioso"] });
    const conexoes: Socket[] = [];
    try {
      const [porta] = portasEscutando(svc.processo.pid!).filter((p) => p !== Number(new URL(svc.url).port));
      const abertaEm: number[] = [];
      const fechadaEm: (number | undefined)[] = [];
      // One at a time, so the port takes them in this order.
      for (let i = 0; i < 300; i++) {
        const c = await abrirConexao(porta);
        abertaEm.push(Date.now());
        c.on("close", () => (fechadaEm[i] = Date.now()));
        conexoes.push(c);
      }
      // The last ones send half a head and stop.
      for (const c of conexoes.slice(-20)) c.write("CONNECT 127.0.0.1:1 HTTP/1.1\r\nHost: x\r\n");
      await esperar(Math.max(0, abertaEm[0] + 2000 - Date.now()));
      const fechadas = Array.from({ length: 300 }, (_, i) => fechadaEm[i] !== undefined);
      expect(fechadas.slice(0, 44)).toEqual(Array(44).fill(true));
      expect(fechadas.slice(44)).toEqual(Array(256).fill(false));
      // The rest, idle or half sent, once their 5 s are over.
      for (const inicio = Date.now(); fechadaEm.filter((t) => t !== undefined).length < 300; await esperar(100))
        expect(Date.now() - inicio).toBeLessThan(10000);
      for (let i = 44; i < 300; i++) {
        expect(fechadaEm[i]! - abertaEm[i]).toBeGreaterThanOrEqual(4800);
        expect(fechadaEm[i]! - abertaEm[i]).toBeLessThan(7000);
      }
      const dono = await registrar(svc.url);
      expect((await dono.me()).email).toBe(dono.email);
    } finally {
      for (const c of conexoes) c.destroy();
      await pararEApagar(svc);
    }
  }, 30000);

  it("2 000 conexões paradas não custam fios nem param o serviço", async () => {
    const cat = await iniciarCatalogoStac({ cenas: CENAS });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--silencioso"] });
    const conexoes: Socket[] = [];
    try {
      const pid = svc.processo.pid!;
      const [porta] = portasEscutando(pid).filter((p) => p !== Number(new URL(svc.url).port));
      expect(porta).toBeGreaterThan(0);
      const fiosAntes = fiosDo(pid);
      for (let i = 0; i < 2000; i += 100)
        conexoes.push(...(await Promise.all(Array.from({ length: 100 }, () => abrirConexao(porta)))));
      // Some send half a head and stop.
      for (const c of conexoes.slice(-50)) c.write("CONNECT 127.0.0.1:1 HTTP/1.1\r\nHost: x\r\n");
      await esperar(500);
      expect(fiosDo(pid)).toBeLessThan(fiosAntes + 10);

      // A request without the password is refused before anything else is looked at.
      const intrusa = await abrirConexao(porta);
      const resposta = await new Promise<string>((resolve) => {
        let t = "";
        intrusa.on("data", (b) => (t += b));
        intrusa.on("close", () => resolve(t));
        intrusa.write(`GET ${cat.url}/cogs/A/B04.tif HTTP/1.1\r\nHost: x\r\n\r\n`);
      });
      expect(resposta).toMatch(/^HTTP\/1\.1 407 /);
      expect(cat.arquivos).toHaveLength(0);

      // The service answers, and its own reads still go through the port.
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      expect((await ateCompletar(dono, fieldId, 12, 30000)).pontos).toEqual(SERIE_12);
      expect(fiosDo(pid)).toBeLessThan(fiosAntes + 10);
    } finally {
      for (const c of conexoes) c.destroy();
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 90000);
});
