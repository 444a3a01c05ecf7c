// Satellite imagery: the series, image and composite built from a loopback
// STAC catalogue of generated Sentinel-2-like scenes; background filling,
// the cache, time-outs, refused band addresses and the input rules.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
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
import {
  cenaUniforme,
  diasAtras,
  iniciarCatalogoStac,
  iniciarServidorMudo,
  poligonoWgs84,
  REFLECTANCIAS,
  type CatalogoStac,
  type CenaFixture,
} from "./apoio/catalogo-stac";
import { lerPng } from "./apoio/png";

// An L-shaped field of 12 ha in UTM 22 S (the north-east 200 × 200 m cut out).
const CAMPO: [number, number][] = [
  [500100, 8340100], [500500, 8340100], [500500, 8340300], [500300, 8340300], [500300, 8340500], [500100, 8340500],
];
const EXT: CenaFixture["extensao"] = [499800, 8339800, 501000, 8340800];
const [V02, N02] = REFLECTANCIAS["0.2"];

const D = {
  a: diasAtras(300), b: diasAtras(250), c: diasAtras(200), d: diasAtras(150), e: diasAtras(120),
  f: diasAtras(100), g: diasAtras(50), h: diasAtras(20), antiga: diasAtras(500),
};

const CENAS: CenaFixture[] = [
  cenaUniforme("A", D.a, "0.6", EXT),
  // Reflectance offset of newer processing: (1500, 4000) × 0.0001 − 0.1 gives NDVI 0.25 / 0.35.
  { ...cenaUniforme("B", D.b, "0.6", EXT), deslocamento: -0.1, vermelho: () => 1500, infravermelho: () => 4000 },
  // Clouds over the northern half of the field: 50 % clean, dropped.
  { ...cenaUniforme("C", D.c, "0.2", EXT), nuvens: 40, scl: (_x, y) => (y > 8340250 ? 9 : 4) },
  // Two neighbouring tiles of one date, each covering less than 60 % of the field.
  cenaUniforme("D1", D.d, "0.5", [499800, 8339800, 500260, 8340800]),
  cenaUniforme("D2", D.d, "0.5", [500260, 8339800, 501000, 8340800]),
  // A tile covering a third of the field: dropped.
  cenaUniforme("E", D.e, "0.2", [500300, 8339800, 501000, 8340800]),
  // Cloud shadow over the northern 80 m, where the values would pull the mean down.
  {
    ...cenaUniforme("F", D.f, "0.4", EXT),
    vermelho: (_x, y) => (y > 8340420 ? V02 : REFLECTANCIAS["0.4"][0]),
    infravermelho: (_x, y) => (y > 8340420 ? N02 : REFLECTANCIAS["0.4"][1]),
    scl: (_x, y) => (y > 8340420 ? 3 : 4),
  },
  // Cloudy over the whole tile: never read.
  { ...cenaUniforme("G", D.g, "0.2", EXT), nuvens: 95 },
  cenaUniforme("H", D.h, "0.2", EXT),
  cenaUniforme("ANTIGA", D.antiga, "0.6", EXT),
];

const SERIE_12 = [
  { data: D.a, ndviMedio: 0.6 },
  { data: D.b, ndviMedio: 0.714 },
  { data: D.d, ndviMedio: 0.5 },
  { data: D.f, ndviMedio: 0.4 },
  { data: D.h, ndviMedio: 0.2 },
];

async function talhao(conta: Conta, geojson?: unknown): Promise<string> {
  const nome = "T" + Math.random().toString(36).slice(2, 8);
  await conta.api.producers.create.mutate({ nome });
  const producerId = (await conta.api.producers.list.query()).find((p: any) => p.nome === nome).id;
  await conta.api.farms.create.mutate({ producerId, nome });
  const farmId = (await conta.api.farms.list.query({ producerId }))[0].id;
  await conta.api.fields.create.mutate({ farmId, nome, ...(geojson ? { geojson } : {}) });
  return (await conta.api.fields.list.query({ farmId }))[0].id;
}

async function ateCompletar(conta: Conta, fieldId: string, meses = 12, prazoMs = 20000) {
  const inicio = Date.now();
  for (;;) {
    const s = await conta.api.monitoring.serie.query({ fieldId, meses });
    if (!s.preenchendo) return s;
    if (Date.now() - inicio > prazoMs) throw new Error("a série não terminou");
    await esperar(100);
  }
}

/** Cells of a composite by row and column. */
function celula(r: any, linha: number, coluna: number) {
  return r.valores[linha * r.largura + coluna];
}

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
    // Only windows were read, never a scene whose tile is 95 % cloud.
    expect(cat.arquivos.some((a) => a.caminho.startsWith("/cogs/G/"))).toBe(false);
    expect(cat.arquivos.filter((a) => a.metodo === "GET").every((a) => a.range)).toBe(true);
  });

  it("imagem da passagem em PNG pelas classes, com o bbox da grade", async () => {
    const comp = await dono.api.zones.ndviComposite.mutate({ contorno, meses: 12, fieldId });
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
    const r = await dono.api.zones.ndviComposite.mutate({ contorno, meses: 12, fieldId });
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
    expect(celula(r, ultima, 1)).toBe(0.5);
    expect(celula(r, ultima, direita)).toBe(0.5);
    expect(celula(r, 1, 1)).toBe(0.55);
    expect(celula(r, 1, direita)).toBeNull(); // the cut-out corner
    const valores = new Set(r.valores);
    expect([...valores].sort()).toEqual([0.5, 0.55, null].sort());
    const dentro = r.valores.filter((v: unknown) => v !== null).length;
    // 12 ha of 10 m cells, the shadow strip 16 000 m² of them.
    expect(Math.abs(dentro - 1200)).toBeLessThan(60);
    expect(Math.abs(r.valores.filter((v: unknown) => v === 0.55).length - 160)).toBeLessThan(30);

    // 24 months take the old pass too: 0.2 0.4 0.5 0.6 0.6 0.714 → 0.55; under the shadow 0.6.
    const r24 = await dono.api.zones.ndviComposite.mutate({ contorno });
    expect(celula(r24, ultima, 1)).toBe(0.55);
    expect(celula(r24, 1, 1)).toBe(0.6);
  });

  it("guarda tudo no banco: uma segunda chamada, mesmo após reiniciar, não busca de novo", async () => {
    await ateCompletar(dono, fieldId, 24);
    cat.zerarContagem();
    expect(await dono.api.monitoring.serie.query({ fieldId, meses: 12 })).toEqual({ pontos: SERIE_12, preenchendo: false });
    await dono.api.monitoring.imagem.query({ fieldId, data: D.a });
    await dono.api.zones.ndviComposite.mutate({ contorno, meses: 12, fieldId });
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
  it("catálogo que não responde", async () => {
    const mudo = await iniciarServidorMudo();
    const svc = await iniciarServico({
      args: ["--catalogo-imagens", mudo.url, "--hosts-imagens", mudo.url, "--prazo-imagens", "1", "--silencioso"],
    });
    try {
      const dono = await registrar(svc.url);
      const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
      expect(await dono.api.monitoring.serie.query({ fieldId })).toEqual({ pontos: [], preenchendo: true });
      const t0 = Date.now();
      let erro: any;
      while (!erro && Date.now() - t0 < 15000) {
        try {
          await dono.api.monitoring.serie.query({ fieldId });
          await esperar(200);
        } catch (e) {
          erro = e;
        }
      }
      expect(erro?.message).toBe("O catálogo de imagens de satélite não respondeu a tempo. Tente novamente mais tarde.");
      expect(codigo(erro)).toBe("INTERNAL_SERVER_ERROR");
      expect(mudo.pedidos()).toBeGreaterThan(0);
      // The composite of another outline waits for its own search, within the time-outs.
      const t1 = Date.now();
      const outro = poligonoWgs84(CAMPO.map(([x, y]) => [x + 40, y] as [number, number]));
      const e2 = await falha(dono.api.zones.ndviComposite.mutate({ contorno: outro }));
      expect(e2.message).toMatch(/não respondeu a tempo/);
      expect(Date.now() - t1).toBeLessThan(10000);
    } finally {
      await pararEApagar(svc);
      await mudo.parar();
    }
  });

  it("arquivos que não respondem, ou fora dos hosts permitidos", async () => {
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
      for (const svc of svcs) {
        const dono = await registrar(svc.url);
        const fieldId = await talhao(dono, poligonoWgs84(CAMPO));
        const t0 = Date.now();
        let erro: any;
        while (!erro && Date.now() - t0 < 20000) {
          try {
            await dono.api.monitoring.serie.query({ fieldId });
            await esperar(200);
          } catch (e) {
            erro = e;
          }
        }
        expect(erro?.message).toBe("Não foi possível ler as imagens de satélite deste talhão. Tente novamente mais tarde.");
      }
      expect(mudo.pedidos()).toBeGreaterThan(0);
      expect(outro.pedidos()).toBe(0);
      expect(svcs[1].registro()).toMatch(/fora dos endereços de imagens permitidos/);
    } finally {
      await Promise.all(svcs.map(pararEApagar));
      await Promise.all([catMudo.parar(), catFora.parar(), mudo.parar(), outro.parar()]);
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
    const [a, m, d] = hoje.split("-").map(Number);
    const ultimoDia = new Date(Date.UTC(a - 2, m, 0)).getUTCDate();
    const inicio = `${a - 2}-${String(m).padStart(2, "0")}-${String(Math.min(d, ultimoDia)).padStart(2, "0")}`;
    expect(de).toBe(`${inicio}T00:00:00Z`);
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
