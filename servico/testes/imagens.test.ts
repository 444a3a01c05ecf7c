// Satellite imagery: the series, image and composite built from a loopback
// STAC catalogue of generated Sentinel-2-like scenes; background filling,
// the cache, time-outs, refused band addresses and the input rules.
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  BINARIO,
  BINARIO_TESTE,
  codigo,
  entrar,
  esperar,
  falha,
  iniciarServico,
  pararEApagar,
  registrar,
  type Conta,
  type Servico,
} from "./apoio";
import { CAMPO, CENAS, COMPOSICAO_12, D, EXT, SERIE_12 } from "./apoio/catalogo-exemplo";
import {
  cenaUniforme,
  iniciarCatalogoStac,
  REFLECTANCIAS,
  iniciarRedirecionador,
  iniciarServidorMudo,
  poligonoWgs84,
  type CatalogoStac,
} from "./apoio/catalogo-stac";
import { ateCompletar, celula, composicao, mesesAntes, primeiroErroDaSerie, talhao } from "./apoio/imagens";
import { lerPng } from "./apoio/png";

describe("série, imagem e composição a partir do catálogo", () => {
  let cat: CatalogoStac;
  let svc: Servico;
  let dono: Conta;
  let fieldId: string;
  const contorno = poligonoWgs84(CAMPO);

  beforeAll(async () => {
    cat = await iniciarCatalogoStac({ cenas: CENAS, atrasoArquivosMs: 60, porPagina: 3 });
    svc = await iniciarServico({ args: [...cat.argsServico(), "--fios-imagens", "1", "--silencioso"] });
    dono = await registrar(svc.url);
    fieldId = await talhao(dono, contorno);
  }, 120000);
  afterAll(async () => {
    await pararEApagar(svc);
    await cat?.parar();
  });

  it("responde logo e preenche a série em segundo plano", async () => {
    const t0 = Date.now();
    const primeira = await dono.api.monitoring.serie.query({ fieldId, meses: 12 });
    expect(Date.now() - t0).toBeLessThan(1000);
    expect(primeira).toEqual({ pontos: [], preenchendo: true });

    const contagens: number[] = [];
    let s: any;
    for (const inicio = Date.now(); Date.now() - inicio < 30000; await esperar(50)) {
      s = await dono.api.monitoring.serie.query({ fieldId, meses: 12 });
      contagens.push(s.pontos.length);
      if (!s.preenchendo) break;
    }
    expect(s.preenchendo).toBe(false);
    expect(s.pontos).toEqual(SERIE_12);
    // It grew call by call, never shrinking, with answers in between.
    expect(contagens).toEqual([...contagens].sort((x, y) => x - y));
    expect(new Set(contagens).size).toBeGreaterThan(2);

    // The catalogue was searched over the outline and the 12 months, page by page.
    expect(cat.buscas.length).toBeGreaterThan(1);
    expect(cat.buscas[0].collections).toEqual(["sentinel-2-l2a"]);
    expect(cat.buscas[0].intersects.type).toBe("MultiPolygon");
    // Only windows were read. The scene whose tile is 95 % cloud came last, and
    // its classification, cloudy over the field too, spared its reflectances.
    const deG = cat.arquivos.flatMap((a, i) => (a.caminho.startsWith("/cogs/G/") ? [i] : []));
    expect(deG.length).toBeGreaterThan(0);
    expect(deG.every((i) => cat.arquivos[i].caminho.endsWith("/SCL.tif"))).toBe(true);
    expect(Math.max(...cat.arquivos.map((a, i) => (a.caminho.startsWith("/cogs/G/") ? -1 : i)))).toBeLessThan(deG[0]);
    expect(cat.arquivos.filter((a) => a.metodo === "GET").every((a) => a.range)).toBe(true);
  });

  it("imagem da passagem em PNG pelas classes, com o bbox da grade", async () => {
    const comp = await composicao(dono, { contorno, meses: 12, fieldId });
    const img = await dono.api.monitoring.imagem.query({ fieldId, data: D.f });
    expect(img.bbox).toEqual(comp.bbox);
    const png = lerPng(Buffer.from(img.pngBase64, "base64"));
    expect([png.largura, png.altura]).toEqual([comp.largura, comp.altura]);
    const laranja = [0xfd, 0xae, 0x61, 255]; // NDVI 0.4: the "Baixo" class, bound included
    expect(png.pixel(1, png.altura - 2)).toEqual(laranja);
    expect(png.pixel(png.largura - 2, png.altura - 2)).toEqual(laranja);
    expect(png.pixel(1, 1)[3]).toBe(0); // cloud shadow
    expect(png.pixel(png.largura - 2, 1)[3]).toBe(0); // outside the outline
    // Each pixel is transparent exactly where the composite has no value or the pass was masked.
    for (let y = 0; y < png.altura; y++)
      for (let x = 0; x < png.largura; x++) {
        const v = celula(comp, y, x);
        if (v === null) expect(png.pixel(x, y)[3]).toBe(0);
        else if (v === 0.5) expect(png.pixel(x, y)).toEqual(laranja);
      }

    const ultima = await dono.api.monitoring.imagem.query({ fieldId });
    expect(lerPng(Buffer.from(ultima.pngBase64, "base64")).pixel(1, png.altura - 2)).toEqual([0xd7, 0x30, 0x27, 255]);

    const semCena = await falha(dono.api.monitoring.imagem.query({ fieldId, data: D.c }));
    expect(codigo(semCena)).toBe("NOT_FOUND");
    expect(semCena.message).toMatch(/sem nuvens/);
  });

  it("composição: mediana por célula das passagens limpas, recortada no contorno", async () => {
    const r = await composicao(dono, { contorno, meses: 12, fieldId });
    expect(r.valores).toHaveLength(r.largura * r.altura);
    // About 10 m cells over the 400 × 400 m bounds.
    expect(r.largura).toBeGreaterThanOrEqual(40);
    expect(r.largura).toBeLessThanOrEqual(42);
    expect(r.altura).toBeGreaterThanOrEqual(40);
    expect(r.altura).toBeLessThanOrEqual(42);
    const [w, s, e, n] = r.bbox;
    expect(w).toBeLessThan(e);
    expect(s).toBeLessThan(n);
    // Passes 0.6, 0.714, 0.5, 0.4, 0.2: median 0.5; under the shadow the 0.4 pass is masked: (0.5 + 0.6) / 2.
    // Corners one cell in (the UTM square is a little turned in degrees).
    const ultima = r.altura - 2, direita = r.largura - 2;
    expect(celula(r, ultima, 1)).toBe(COMPOSICAO_12.campo);
    expect(celula(r, ultima, direita)).toBe(COMPOSICAO_12.campo);
    expect(celula(r, 1, 1)).toBe(COMPOSICAO_12.sombra);
    expect(celula(r, 1, direita)).toBeNull(); // the cut-out corner
    const valores = new Set(r.valores);
    expect([...valores].sort()).toEqual([0.5, 0.55, null].sort());
    const dentro = r.valores.filter((v: unknown) => v !== null).length;
    // 12 ha of 10 m cells, the shadow strip 16 000 m² of them.
    expect(Math.abs(dentro - 1200)).toBeLessThan(60);
    expect(Math.abs(r.valores.filter((v: unknown) => v === 0.55).length - 160)).toBeLessThan(30);

    // 24 months take the old pass too: 0.2 0.4 0.5 0.6 0.6 0.714 → 0.55; under the shadow 0.6.
    const r24 = await composicao(dono, { contorno });
    expect(celula(r24, ultima, 1)).toBe(0.55);
    expect(celula(r24, 1, 1)).toBe(0.6);
  });

  it("guarda tudo no banco: uma segunda chamada, mesmo após reiniciar, não busca de novo", async () => {
    await ateCompletar(dono, fieldId, 24);
    cat.zerarContagem();
    expect(await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).toEqual({ pontos: SERIE_12, preenchendo: false });
    await dono.api.monitoring.imagem.query({ fieldId, data: D.a });
    await composicao(dono, { contorno, meses: 12, fieldId });
    expect(cat.buscas).toHaveLength(0);
    expect(cat.arquivos).toHaveLength(0);

    await svc.parar();
    svc = await iniciarServico({ dados: svc.dados, args: [...cat.argsServico(), "--silencioso"] });
    const s = await entrar(svc.url, dono.email, dono.senha);
    expect(await s.api.monitoring.serie.query({ fieldId })).toEqual({
      pontos: [{ data: D.antiga, ndviMedio: 0.6 }, ...SERIE_12],
      preenchendo: false,
    });
    expect(cat.buscas).toHaveLength(0);
    expect(cat.arquivos).toHaveLength(0);
  });
});

describe("falhas de fora viram erros com mensagem, sem travar", () => {
  it("catálogo que não responde: a busca é feita de novo algumas vezes, depois a série diz por quê", async () => {
    const mudo = await iniciarServidorMudo();
    const svc = await iniciarServico({
      args: ["--catalogo-imagens", mudo.url, "--hosts-imagens", mudo.url, "--prazo-imagens", "1", "--silencioso"],
    });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      expect(await dono.api.monitoring.serie.query({ fieldId })).toEqual({ pontos: [], preenchendo: true });
      // The composite of another outline, meanwhile: it fails once its own search has had its tries.
      const t1 = Date.now();
      const outro = poligonoWgs84(CAMPO.map(([x, y]) => [x + 40, y] as [number, number]));
      const [erro, e2] = await Promise.all([primeiroErroDaSerie(dono, fieldId, 45000), falha(composicao(dono, { contorno: outro }, 45000))]);
      expect(erro.message).toBe("O catálogo de imagens de satélite não respondeu a tempo. Tente novamente mais tarde.");
      expect(codigo(erro)).toBe("INTERNAL_SERVER_ERROR");
      expect(e2.message).toMatch(/não respondeu a tempo/);
      expect(Date.now() - t1).toBeLessThan(45000);
      // Four tries of each outline: the first, then after 1, 3 and 9 times the time-out.
      expect(svc.registro().match(/busca falhou/g)).toHaveLength(8);
      expect(mudo.pedidos()).toBeGreaterThanOrEqual(8);
    } finally {
      await pararEApagar(svc);
      await mudo.parar();
    }
  }, 60000);

  it("arquivos que não respondem são pedidos de novo com a série preenchendo; fora dos hosts permitidos, recusa logo", async () => {
    const mudo = await iniciarServidorMudo();
    const outro = await iniciarServidorMudo();
    const cenas = [cenaUniforme("A", D.a, "0.6", EXT), cenaUniforme("H", D.h, "0.2", EXT)];
    const catMudo = await iniciarCatalogoStac({ cenas, baseArquivos: mudo.url });
    const catFora = await iniciarCatalogoStac({ cenas, baseArquivos: outro.url });
    const svcs = await Promise.all([
      iniciarServico({ args: [...catMudo.argsServico(), "--prazo-imagens", "1", "--silencioso"] }),
      // Band addresses on a host the service was not told about.
      iniciarServico({ args: ["--catalogo-imagens", catFora.url, "--hosts-imagens", catFora.url, "--silencioso"] }),
    ]);
    try {
      // Files that do not answer are asked again after 1, 3 and 9 times the time-out
      // and later, the series filling all the while, with no error.
      const dono = await registrar(svcs[0].url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      let pedidosNoInicio = -1;
      for (const inicio = Date.now(); Date.now() - inicio < 14000; await esperar(500)) {
        expect(await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).toEqual({ pontos: [], preenchendo: true });
        if (pedidosNoInicio < 0 && mudo.pedidos() > 0) pedidosNoInicio = mudo.pedidos();
      }
      expect(pedidosNoInicio).toBeGreaterThan(0);
      expect(mudo.pedidos()).toBeGreaterThan(pedidosNoInicio);

      // A refused host is not asked again: the series says so at once.
      const outraConta = await registrar(svcs[1].url);
      const fora = await talhao(outraConta, poligonoWgs84(CAMPO));
      const t0 = Date.now();
      const erro = await primeiroErroDaSerie(outraConta, fora, 10000);
      expect(erro.message).toBe("Não foi possível ler as imagens de satélite deste talhão. Tente novamente mais tarde.");
      expect(Date.now() - t0).toBeLessThan(10000);
      expect(outro.pedidos()).toBe(0);
      expect(svcs[1].registro()).toMatch(/fora dos endereços de imagens permitidos/);
    } finally {
      await Promise.all(svcs.map(pararEApagar));
      await Promise.all([catMudo.parar(), catFora.parar(), mudo.parar(), outro.parar()]);
    }
  }, 60000);
});

describe("uma busca que falha por um instante é feita de novo; uma recusa, não", () => {
  it.each([
    // Each try of the service is two requests (GDAL asks once more after 1 s): two tries fail.
    { caso: "503 até a terceira tentativa", status: 503, vezes: 4, passa: true },
    { caso: "400 de vez", status: 400, vezes: 1000, passa: false },
  ])("$caso", async ({ status, vezes, passa }) => {
    const cat = await iniciarCatalogoStac({ cenas: [cenaUniforme("H", D.h, "0.2", EXT)] });
    cat.falharBusca(vezes, status);
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--prazo-imagens", "1", "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      if (!passa) {
        const erro = await primeiroErroDaSerie(dono, fieldId, 5000);
        expect(erro.message).toBe("Não foi possível consultar o catálogo de imagens de satélite. Tente novamente mais tarde.");
        expect(cat.buscas).toHaveLength(1);
        return;
      }
      // Polled as the tab does, faster: filling all through the outage, never a failure.
      for (const inicio = Date.now(); cat.buscas.length <= vezes; await esperar(300)) {
        expect(Date.now() - inicio).toBeLessThan(20000);
        const s = await dono.api.monitoring.serie.query({ fieldId, meses: 12 });
        if (cat.buscas.length <= vezes) expect(s).toEqual({ pontos: [], preenchendo: true });
      }
      expect((await ateCompletar(dono, fieldId)).pontos).toEqual([{ data: D.h, ndviMedio: 0.2 }]);
      expect(cat.buscas).toHaveLength(vezes + 1);
      expect(svc.registro().match(/busca falhou/g)).toHaveLength(2);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 40000);
});

describe("redirecionamentos só entre os endereços permitidos", () => {
  const cenas = [cenaUniforme("A", D.a, "0.6", EXT), cenaUniforme("H", D.h, "0.2", EXT)];

  it.each([
    // The band host redirects to the files' real host, which the service was not told about.
    { caso: "arquivo para fora", arquivos: true, hostsComDestino: false, recusado: true },
    { caso: "arquivo entre hosts permitidos", arquivos: true, hostsComDestino: true, recusado: false },
    // The catalogue's address redirects its searches to another server.
    { caso: "busca para fora", arquivos: false, hostsComDestino: false, recusado: true },
  ])("$caso", async ({ arquivos, hostsComDestino, recusado }) => {
    const redir = await iniciarRedirecionador(arquivos ? 302 : 307);
    const cat = await iniciarCatalogoStac({ cenas, ...(arquivos ? { baseArquivos: redir.url } : {}) });
    redir.destino = cat.url;
    const catalogo = arquivos ? cat.url : redir.url;
    const hosts = arquivos ? [redir.url, ...(hostsComDestino ? [cat.url] : [])] : [redir.url];
    const svc = await iniciarServico({
      args: ["--catalogo-imagens", catalogo, "--hosts-imagens", hosts.join(","), "--prazo-imagens", "2", "--silencioso"],
    });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      if (recusado) {
        const erro = await primeiroErroDaSerie(dono, fieldId, 20000);
        expect(erro.message).toMatch(/Não foi possível (ler as imagens|consultar o catálogo)/);
        // The redirect was asked, its target never reached.
        expect(redir.pedidos()).toBeGreaterThan(0);
        expect(arquivos ? cat.arquivos : cat.buscas).toHaveLength(0);
        expect(svc.registro()).toContain(`pedido a ${cat.url} recusado: fora dos endereços de imagens permitidos`);
      } else {
        const s = await ateCompletar(dono, fieldId);
        expect(s.pontos).toEqual([
          { data: D.a, ndviMedio: 0.6 },
          { data: D.h, ndviMedio: 0.2 },
        ]);
        expect(redir.pedidos()).toBeGreaterThan(0);
        expect(cat.arquivos.length).toBeGreaterThan(0);
      }
    } finally {
      await pararEApagar(svc);
      await cat.parar();
      await redir.parar();
    }
  }, 60000);
});

describe("uma data conta só lida por inteiro, de todos os seus ladrilhos", () => {
  // Two tiles of one date split at x = 500 260: 64 000 m² of the field under the
  // western one (NDVI 0.6), 56 000 m² under the eastern one (0.2).
  const cenas = [
    cenaUniforme("O", D.d, "0.6", [499800, 8339800, 500260, 8340800]),
    cenaUniforme("L", D.d, "0.2", [500260, 8339800, 501000, 8340800]),
  ];
  const MEDIA = (0.6 * 64000 + 0.2 * 56000) / 120000;

  it("um ladrilho que falha por um instante é lido de novo; a data nunca sai de um só", async () => {
    const cat = await iniciarCatalogoStac({ cenas });
    // Two 503s: GDAL's own retry and the first read both fail.
    cat.falhar(/^\/cogs\/L\//, 2);
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--prazo-imagens", "2", "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      const vistas: any[] = [];
      let s: any;
      for (const inicio = Date.now(); Date.now() - inicio < 30000; await esperar(100)) {
        s = await dono.api.monitoring.serie.query({ fieldId, meses: 12 });
        vistas.push(...s.pontos);
        if (!s.preenchendo) break;
      }
      expect(s.preenchendo).toBe(false);
      expect(s.pontos).toHaveLength(1);
      expect(s.pontos[0].data).toBe(D.d);
      expect(Math.abs(s.pontos[0].ndviMedio - MEDIA)).toBeLessThan(0.01);
      // While the eastern tile was asked again, no answer carried the western one alone.
      for (const p of vistas) expect(p).toEqual(s.pontos[0]);
      expect(svc.registro()).toMatch(/cena L não lida/);
      const r = await composicao(dono, { contorno: poligonoWgs84(CAMPO), meses: 12, fieldId });
      expect(new Set(r.valores.filter((v: unknown) => v !== null))).toEqual(new Set([0.6, 0.2]));
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  });

  it("um ladrilho que falha além da primeira rodada é lido mais tarde; a composição não espera por ele", async () => {
    const cat = await iniciarCatalogoStac({ cenas: [...cenas, cenaUniforme("H", D.h, "0.2", EXT)] });
    cat.falhar(/^\/cogs\/L\//, 100000);
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--prazo-imagens", "1", "--silencioso"] });
    const contorno = poligonoWgs84(CAMPO);
    const falhasDeL = () => svc.registro().match(/cena L não lida/g)?.length ?? 0;
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, contorno);
      const respostas: any[] = [];
      const serie = async () => {
        const s = await dono.api.monitoring.serie.query({ fieldId, meses: 12 });
        respostas.push(s);
        return s;
      };
      // The first round of reads (the first and three retries) fails.
      for (const inicio = Date.now(); falhasDeL() < 4; await esperar(200)) {
        expect(Date.now() - inicio).toBeLessThan(40000);
        await serie();
      }
      // The composite is made from the whole dates, without waiting for the later retries.
      const antes = await composicao(dono, { contorno, meses: 12, fieldId }, 5000);
      expect(new Set(antes.valores.filter((v: unknown) => v !== null))).toEqual(new Set([0.2]));
      // It says so: the page does not keep it.
      expect(antes.datasPendentes).toBe(true);

      cat.falhar(/^\/cogs\/L\//, 0);
      let s: any;
      for (const inicio = Date.now(); (s = await serie()).preenchendo; await esperar(500))
        expect(Date.now() - inicio).toBeLessThan(45000);
      expect(falhasDeL()).toBe(4);
      expect(s.pontos.map((p: any) => p.data)).toEqual([D.d, D.h]);
      expect(Math.abs(s.pontos[0].ndviMedio - MEDIA)).toBeLessThan(0.01);
      // Until then the series was filling, and held only whole dates.
      for (const r of respostas.slice(0, -1)) {
        expect(r.preenchendo).toBe(true);
        for (const p of r.pontos) expect(s.pontos).toContainEqual(p);
      }
      // The composite is made again with the date: west 0.6 and 0.2 → 0.4, east 0.2.
      const depois = await composicao(dono, { contorno, meses: 12, fieldId });
      expect(new Set(depois.valores.filter((v: unknown) => v !== null))).toEqual(new Set([0.4, 0.2]));
      expect(depois.datasPendentes).toBe(false);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 100000);

  it("uma data que falhou de vez é lida de novo depois de um reinício", async () => {
    const cat = await iniciarCatalogoStac({ cenas });
    // A missing file is not asked again in that run.
    cat.falhar(/^\/cogs\/L\//, 100000, 404);
    let svc = await iniciarServico({ args: [...cat.argsServico(), "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      const erro = await primeiroErroDaSerie(dono, fieldId, 20000);
      expect(erro.message).toBe("Não foi possível ler as imagens de satélite deste talhão. Tente novamente mais tarde.");
      await svc.parar();
      cat.falhar(/^\/cogs\/L\//, 0);
      svc = await iniciarServico({ dados: svc.dados, args: [...cat.argsServico(), "--silencioso"] });
      const s = await ateCompletar(await entrar(svc.url, dono.email, dono.senha), fieldId, 12, 30000);
      expect(s.pontos).toHaveLength(1);
      expect(Math.abs(s.pontos[0].ndviMedio - MEDIA)).toBeLessThan(0.01);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 60000);

  it("uma falha que dura até um reinício não deixa a data pela metade: ela é lida de novo depois", async () => {
    const cat = await iniciarCatalogoStac({ cenas });
    cat.falhar(/^\/cogs\/L\//, 1000);
    let svc = await iniciarServico({ args: [...cat.argsServico(), "--prazo-imagens", "2", "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      for (const inicio = Date.now(); !/cena L não lida/.test(svc.registro()); await esperar(100)) {
        expect(Date.now() - inicio).toBeLessThan(20000);
        expect(await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).toEqual({ pontos: [], preenchendo: true });
      }
      await svc.parar();
      cat.falhar(/^\/cogs\/L\//, 0);
      svc = await iniciarServico({ dados: svc.dados, args: [...cat.argsServico(), "--prazo-imagens", "2", "--silencioso"] });
      const s = await ateCompletar(await entrar(svc.url, dono.email, dono.senha), fieldId, 12, 30000);
      expect(s.pontos).toHaveLength(1);
      expect(Math.abs(s.pontos[0].ndviMedio - MEDIA)).toBeLessThan(0.01);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 60000);
});

describe("uma falha do próprio serviço ao guardar uma data", () => {
  it("conta como tentativa, com os mesmos intervalos, em vez de ler a data a cada consulta", async () => {
    const cat = await iniciarCatalogoStac({ cenas: [cenaUniforme("H", D.h, "0.2", EXT)] });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--prazo-imagens", "1", "--silencioso"] });
    const sql = (texto: string) => {
      const r = spawnSync("sqlite3", ["-cmd", ".timeout 5000", path.join(svc.dados, "lavrinox.db"), texto], { encoding: "utf8" });
      expect(r.stderr).toBe("");
    };
    const leituras = () => svc.registro().match(new RegExp(`passagem ${D.h} falhou`, "g"))?.length ?? 0;
    try {
      // The read pass cannot be stored (no outside failure, no full disk).
      sql(`CREATE TRIGGER recusar BEFORE UPDATE OF estado ON imagens_passagens WHEN NEW.estado <> 'falhou'
           BEGIN SELECT RAISE(ABORT, 'recusada pelo teste'); END`);
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      // Polled as the tab does, faster: reads at 0, 1 and 4 s, the next at 13 s.
      for (const inicio = Date.now(); Date.now() - inicio < 7000; await esperar(200))
        expect(await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).toEqual({ pontos: [], preenchendo: true });
      expect(leituras()).toBe(3);
      sql("DROP TRIGGER recusar");
      expect((await ateCompletar(dono, fieldId, 12, 15000)).pontos).toEqual([{ data: D.h, ndviMedio: 0.2 }]);
      expect(leituras()).toBe(3);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 40000);
});

describe("a regra de passagem é a do talhão", () => {
  it("um ladrilho 95 % nublado sobre um talhão limpo entra na série", async () => {
    const cat = await iniciarCatalogoStac({
      cenas: [{ ...cenaUniforme("N", D.e, "0.6", EXT), nuvens: 95 }, cenaUniforme("H", D.h, "0.2", EXT)],
    });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      expect((await ateCompletar(dono, fieldId)).pontos).toEqual([
        { data: D.e, ndviMedio: 0.6 },
        { data: D.h, ndviMedio: 0.2 },
      ]);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  });

  it("um talhão menor que um pixel lê o pixel sob ele", async () => {
    // Columns of 10 m pixels alternate between NDVI 0.6 and 0.2; the 4 m square lies inside a 0.6 one.
    const par = (x: number) => Math.floor(x / 10) % 2 === 0;
    const [v6, n6] = REFLECTANCIAS["0.6"];
    const [v2, n2] = REFLECTANCIAS["0.2"];
    const listras = {
      ...cenaUniforme("X", D.h, "0.6", EXT),
      vermelho: (x: number) => (par(x) ? v6 : v2),
      infravermelho: (x: number) => (par(x) ? n6 : n2),
    };
    const cat = await iniciarCatalogoStac({ cenas: [listras] });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const quadrado = poligonoWgs84([[500103, 8340203], [500107, 8340203], [500107, 8340207], [500103, 8340207]]);
      const fieldId = await talhao(dono, quadrado);
      expect((await ateCompletar(dono, fieldId)).pontos).toEqual([{ data: D.h, ndviMedio: 0.6 }]);
      const r = await composicao(dono, { contorno: quadrado, meses: 12, fieldId });
      expect(r.valores.filter((v: unknown) => v !== null)).toEqual([0.6]);
      const png = lerPng(Buffer.from((await dono.api.monitoring.imagem.query({ fieldId, data: D.h })).pngBase64, "base64"));
      expect(png.pixel(0, 0)).toEqual([0xfe, 0xe0, 0x8b, 255]);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  });
});

describe("composições prontas", () => {
  it("uma data lida fora do período de uma composição não a refaz", async () => {
    const cat = await iniciarCatalogoStac({ cenas: CENAS, atrasoArquivosMs: 100 });
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--fios-imagens", "1", "--silencioso"] });
    try {
      const dono = await registrar(svc.url);
      const contorno = poligonoWgs84(CAMPO);
      const fieldId = await talhao(dono, contorno);
      const seis = await composicao(dono, { contorno, meses: 6, fieldId });
      // 24 months read the older passes (A, B, C and the old one), none within the 6 months.
      expect((await dono.api.monitoring.serie.query({ fieldId, meses: 24 })).preenchendo).toBe(true);
      let vezes = 0;
      const preenchendo = async () => (await dono.api.monitoring.serie.query({ fieldId, meses: 24 })).preenchendo;
      for (; await preenchendo(); await esperar(50)) {
        expect(await dono.api.zones.ndviComposite.mutate({ contorno, meses: 6, fieldId })).toEqual(seis);
        vezes++;
      }
      expect(vezes).toBeGreaterThan(5);
      // A composite whose period holds them has them.
      const doze = await composicao(dono, { contorno, meses: 12, fieldId });
      expect(celula(doze, doze.altura - 2, 1)).toBe(COMPOSICAO_12.campo);
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  }, 60000);
});

describe("parar o serviço com imagens em andamento", () => {
  // With no connection left open the service stops at once, while its imagery
  // workers are still at work: the end must be a clean one, whatever they do next.
  it.each([
    { caso: "no meio de uma busca", opcoes: { atrasoBuscaMs: 150 }, falhar: false, vez: (c: CatalogoStac) => c.buscas.length > 0, depoisMs: 0 },
    // Every file answers 503; GDAL asks again after 1 s, and the read then queues its retry.
    { caso: "no meio de uma leitura que vai tentar de novo", opcoes: {}, falhar: true, vez: (c: CatalogoStac) => c.arquivos.length > 0, depoisMs: 800 },
  ])("$caso: sai com código 0", async ({ opcoes, falhar, vez, depoisMs }) => {
    const cat = await iniciarCatalogoStac({ cenas: CENAS, ...opcoes });
    if (falhar) cat.falhar(/^\/cogs\//, 100000);
    const svc = await iniciarServico({ args: [...cat.argsServico(), "--prazo-imagens", "5", "--silencioso"] });
    try {
      const email = `parar${Date.now()}@teste.com.br`;
      const { accessToken: t } = await chamadaAvulsa(svc.url, "auth.register", { nome: "P", email, senha: "senha-parar-1", organizacaoNome: "P" });
      await chamadaAvulsa(svc.url, "producers.create", { nome: "P" }, t);
      const [{ id: producerId }] = await chamadaAvulsa(svc.url, "producers.list", undefined, t, true);
      await chamadaAvulsa(svc.url, "farms.create", { producerId, nome: "F" }, t);
      const [{ id: farmId }] = await chamadaAvulsa(svc.url, "farms.list", { producerId }, t, true);
      await chamadaAvulsa(svc.url, "fields.create", { farmId, nome: "T", geojson: poligonoWgs84(CAMPO) }, t);
      const [{ id: fieldId }] = await chamadaAvulsa(svc.url, "fields.list", { farmId }, t, true);
      expect((await chamadaAvulsa(svc.url, "monitoring.serie", { fieldId }, t, true)).preenchendo).toBe(true);
      for (const inicio = Date.now(); !vez(cat); await esperar(5)) expect(Date.now() - inicio).toBeLessThan(10000);
      await esperar(depoisMs);
      await svc.parar();
      expect({ codigo: svc.processo.exitCode, sinal: svc.processo.signalCode }).toEqual({ codigo: 0, sinal: null });
    } finally {
      await pararEApagar(svc);
      await cat.parar();
    }
  });
});

describe("regras de entrada", () => {
  let cat: CatalogoStac;
  let svc: Servico;
  let dono: Conta;
  let fieldId: string;
  let semContorno: string;

  beforeAll(async () => {
    cat = await iniciarCatalogoStac({ cenas: [cenaUniforme("H", D.h, "0.2", EXT)] });
    svc = await iniciarServico({ args: [...cat.argsServico(), "--silencioso"] });
    dono = await registrar(svc.url);
    fieldId = await talhao(dono, poligonoWgs84(CAMPO));
    semContorno = await talhao(dono);
  }, 120000);
  afterAll(async () => {
    await pararEApagar(svc);
    await cat?.parar();
  });

  it("monitoring.serie: meses de 3 a 48, 24 quando ausente", async () => {
    for (const meses of [2, 49, 2.5, "12"])
      expect(codigo(await falha(dono.api.monitoring.serie.query({ fieldId, meses })))).toBe("BAD_REQUEST");
    expect(codigo(await falha(dono.api.monitoring.serie.query({})))).toBe("BAD_REQUEST");
    await dono.api.monitoring.serie.query({ fieldId });
    for (let i = 0; i < 50 && cat.buscas.length === 0; i++) await esperar(100);
    const [de, ate] = cat.buscas[0].datetime.split("/");
    const hoje = new Date().toISOString().slice(0, 10);
    expect(de).toBe(`${mesesAntes(hoje, 24)}T00:00:00Z`);
    expect(ate).toBe(`${hoje}T23:59:59Z`);
  });

  it("monitoring.imagem: data no padrão AAAA-MM-DD", async () => {
    for (const data of ["2025-3-01", "01/03/2025", 20250301])
      expect(codigo(await falha(dono.api.monitoring.imagem.query({ fieldId, data })))).toBe("BAD_REQUEST");
  });

  it("zones.ndviComposite: contorno Polygon ou MultiPolygon em graus, meses de 6 a 48", async () => {
    const contorno = poligonoWgs84(CAMPO);
    for (const meses of [5, 49, 12.5])
      expect(codigo(await falha(dono.api.zones.ndviComposite.mutate({ contorno, meses })))).toBe("BAD_REQUEST");
    const ruins = [
      { type: "LineString", coordinates: [[-51, -15], [-50.99, -15]] },
      { type: "Polygon", coordinates: [[[-51, -95], [-50.99, -95], [-50.99, -94], [-51, -95]]] },
      { type: "Polygon", coordinates: [] },
      "Polygon",
    ];
    for (const c of ruins)
      expect(codigo(await falha(dono.api.zones.ndviComposite.mutate({ contorno: c })))).toBe("BAD_REQUEST");
  });

  it("talhão de outra organização, inexistente ou sem contorno", async () => {
    const outra = await registrar(svc.url);
    for (const chamar of [
      () => outra.api.monitoring.serie.query({ fieldId }),
      () => outra.api.monitoring.imagem.query({ fieldId, data: D.h }),
      () => outra.api.zones.ndviComposite.mutate({ contorno: poligonoWgs84(CAMPO), fieldId }),
      () => dono.api.monitoring.serie.query({ fieldId: "nao-existe" }),
    ])
      expect(codigo(await falha(chamar()))).toBe("NOT_FOUND");
    const e = await falha(dono.api.monitoring.serie.query({ fieldId: semContorno }));
    expect(codigo(e)).toBe("PRECONDITION_FAILED");
    expect(e.message).toBe("Este talhão ainda não tem contorno; importe ou desenhe as zonas para ver o NDVI.");
  });
});

describe("o ajuste de espera da composição, que não existe mais", () => {
  it.each<{ caso: string; args: string[]; env: Record<string, string> }>([
    { caso: "na linha de comando", args: ["--espera-composicao", "120"], env: {} },
    { caso: "no ambiente", args: [], env: { LAVRINOX_ESPERA_COMPOSICAO: "120" } },
  ])("$caso: o serviço inicia, avisa que o ignora, e a composição não espera", async ({ args, env }) => {
    const svc = await iniciarServico({ args: ["--catalogo-imagens", "http://127.0.0.1:9", "--silencioso", ...args], env });
    try {
      const aviso = /aviso: --espera-composicao \(LAVRINOX_ESPERA_COMPOSICAO\) não tem mais efeito e foi ignorado/;
      for (const inicio = Date.now(); !aviso.test(svc.registro()); await esperar(50)) expect(Date.now() - inicio).toBeLessThan(2000);
      const dono = await registrar(svc.url);
      expect(await dono.api.zones.ndviComposite.mutate({ contorno: poligonoWgs84(CAMPO) })).toEqual({ preenchendo: true });
    } finally {
      await pararEApagar(svc);
    }
  });
});

describe("fonte sintética (só na construção de teste do serviço)", () => {
  it("o serviço entregue recusa a fonte como desconhecida", () => {
    const dados = mkdtempSync(path.join(tmpdir(), "lavrinox-servico-"));
    try {
      const r = spawnSync(BINARIO, ["--dados", dados, "--porta", "0", "--fonte-imagens", "sintetica"], {
        encoding: "utf8",
        timeout: 10000,
      });
      expect(r.status).not.toBe(0);
      expect(r.stderr).toContain("--fonte-imagens: sintetica not in {stac}");
    } finally {
      rmSync(dados, { recursive: true, force: true });
    }
  });

  it("cenas geradas passam pelo mesmo caminho, e o registro diz que não são dados de satélite", async () => {
    const svc = await iniciarServico({ binario: BINARIO_TESTE, args: ["--fonte-imagens", "sintetica", "--silencioso"] });
    try {
      expect(svc.registro()).toMatch(/imagens: fonte sintetica \(cenas geradas pelo serviço, não são dados de satélite\)/);
      const dono = await registrar(svc.url);
      const contorno = poligonoWgs84(CAMPO);
      const fieldId = await talhao(dono, contorno);
      const s = await ateCompletar(dono, fieldId, 3);
      // One pass every 5 days; of each six, the first is cloudy and the fourth
      // cloudy over most of the field: both dropped.
      const datas: string[] = [];
      const hoje = new Date().toISOString().slice(0, 10);
      for (let dia = Math.ceil(Date.parse(mesesAntes(hoje, 3)) / 86400000); dia * 86400000 <= Date.parse(hoje); dia++)
        if (dia % 5 === 0 && (dia / 5) % 6 !== 0 && (dia / 5) % 6 !== 3) datas.push(new Date(dia * 86400000).toISOString().slice(0, 10));
      expect(s.pontos.map((p: any) => p.data)).toEqual(datas);
      for (const p of s.pontos) expect(p.ndviMedio).toBeGreaterThan(0.05);
      for (const p of s.pontos) expect(p.ndviMedio).toBeLessThan(0.9);
      const r = await composicao(dono, { contorno, meses: 6, fieldId });
      // The generated west-east gradient survives the median.
      const linha = Math.floor(r.altura / 2);
      expect(celulaValida(r, linha, 1)).toBeLessThan(celulaValida(r, linha, r.largura - 2));
    } finally {
      await pararEApagar(svc);
    }
  }, 60000);
});

/** One call on a connection of its own, closed once answered: nothing is left kept alive. */
function chamadaAvulsa(base: string, proc: string, input: unknown, token?: string, consulta = false): Promise<any> {
  const corpo = JSON.stringify(input);
  const url = new URL(`${base}/trpc/${proc}` + (consulta && input !== undefined ? `?input=${encodeURIComponent(corpo)}` : ""));
  return new Promise((resolve, reject) => {
    const req = request(
      url,
      {
        method: consulta ? "GET" : "POST",
        agent: false,
        headers: { connection: "close", "content-type": "application/json", ...(token ? { authorization: `Bearer ${token}` } : {}) },
      },
      (res) => {
        let texto = "";
        res.on("data", (b) => (texto += b));
        res.on("end", () => {
          const r = JSON.parse(texto);
          if (r.error) reject(new Error(r.error.message));
          else resolve(r.result.data);
        });
      },
    );
    req.on("error", reject);
    req.end(consulta ? undefined : corpo);
  });
}

function celulaValida(r: any, linha: number, coluna: number): number {
  const v = celula(r, linha, coluna);
  expect(v).not.toBeNull();
  return v;
}
