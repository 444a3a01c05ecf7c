import JSZip from "jszip";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { exportarShapefileAmostragem, exportarShapefilesDoses, mensagemIdsColidem, nomeCampoDbf } from "./exportarShapefile";
import { importarZonasShapefile } from "./importar";
import { leitorDoseCampo } from "./kml";
import { PRJ_WGS84, montarDbf, shapefilePoligonos, shapefilePontos, textoDose } from "./shapefile";
import {
  exigirGdal,
  dentroDoZip,
  gravar,
  lerComGdal,
  listarZip,
  mesmaGeometria,
  pastaTemporaria,
  poligonosDe,
  resumoGdal,
} from "./teste/gdal";
import type { Anel, CamadaDose, Zona } from "./tipos";

const quadrado = (x: number, y: number, l: number): Anel => [[x, y], [x + l, y], [x + l, y + l], [x, y + l], [x, y]];
const be = (b: Uint8Array, pos: number) => new DataView(b.buffer, b.byteOffset).getInt32(pos);
const le = (b: Uint8Array, pos: number) => new DataView(b.buffer, b.byteOffset).getInt32(pos, true);
const f64 = (b: Uint8Array, pos: number) => new DataView(b.buffer, b.byteOffset).getFloat64(pos, true);
const ascii = (b: Uint8Array) => String.fromCharCode(...b);

/** Signed ring sum over consecutive positions: positive is counter-clockwise. */
const orientacao = (anel: number[][]) => anel.slice(0, -1).reduce((s, p, i) => s + p[0] * anel[i + 1][1] - anel[i + 1][0] * p[1], 0);

/** Rings of record `n` (0-based) read back from the bytes through the .shx. */
function aneisDoRegistro(shp: Uint8Array, shx: Uint8Array, n: number): number[][][] {
  const pos = be(shx, 100 + 8 * n) * 2;
  const conteudo = pos + 8;
  const partes = le(shp, conteudo + 36);
  const pontos = le(shp, conteudo + 40);
  const inicios = Array.from({ length: partes }, (_, k) => le(shp, conteudo + 44 + 4 * k));
  const base = conteudo + 44 + 4 * partes;
  const todos = Array.from({ length: pontos }, (_, k) => [f64(shp, base + 16 * k), f64(shp, base + 16 * k + 8)]);
  return inicios.map((ini, k) => todos.slice(ini, k + 1 < partes ? inicios[k + 1] : pontos));
}

const CALCARIO = "Calcário (t/ha)";
const zonasTeste: Zona[] = [
  { id: "z1", geometry: { type: "Polygon", coordinates: [quadrado(-47, -23.5, 0.01)] }, propriedades: { [CALCARIO]: 2.5 } },
  {
    id: "z2",
    geometry: { type: "MultiPolygon", coordinates: [[quadrado(-46.98, -23.5, 0.005)], [quadrado(-46.96, -23.52, 0.005)]] },
    propriedades: {},
  },
];
const camada = (rotulo: string): CamadaDose => ({ rotulo, leitorDose: leitorDoseCampo(rotulo) });

describe("bytes do conjunto de polígonos", () => {
  const poligonos = zonasTeste.map((z) => (z.geometry.type === "Polygon" ? [z.geometry.coordinates] : z.geometry.coordinates));
  const c = shapefilePoligonos(poligonos, nomeCampoDbf(CALCARIO), [2.5, null]);

  it("tamanhos, cabeçalhos e índice", () => {
    expect(c.shp.length).toBe(456);
    expect(c.shx.length).toBe(116);
    for (const [arquivo, palavras] of [[c.shp, 228], [c.shx, 58]] as const) {
      expect(be(arquivo, 0)).toBe(9994);
      expect(Array.from(arquivo.slice(4, 24))).toEqual(Array(20).fill(0));
      expect(be(arquivo, 24)).toBe(palavras);
      expect(le(arquivo, 28)).toBe(1000);
      expect(le(arquivo, 32)).toBe(5);
      expect([f64(arquivo, 36), f64(arquivo, 44), f64(arquivo, 52), f64(arquivo, 60)]).toEqual([-47, -23.52, -46.955, -23.49]);
      expect(Array.from(arquivo.slice(68, 100))).toEqual(Array(32).fill(0));
    }
    expect([be(c.shx, 100), be(c.shx, 104)]).toEqual([50, 64]);
    expect([be(c.shx, 108), be(c.shx, 112)]).toEqual([50 + 4 + 64, (44 + 8 + 160) / 2]);
    // Each index entry points at the record header with the same number and length.
    [0, 1].forEach((n) => {
      const pos = be(c.shx, 100 + 8 * n) * 2;
      expect(be(c.shp, pos)).toBe(n + 1);
      expect(be(c.shp, pos + 4)).toBe(be(c.shx, 104 + 8 * n));
      expect(le(c.shp, pos + 8)).toBe(5);
    });
    const segundo = be(c.shx, 108) * 2 + 8;
    expect([f64(c.shp, segundo + 4), f64(c.shp, segundo + 12), f64(c.shp, segundo + 20), f64(c.shp, segundo + 28)]).toEqual([
      -46.98, -23.52, -46.955, -23.495,
    ]);
    expect([le(c.shp, segundo + 36), le(c.shp, segundo + 40), le(c.shp, segundo + 44), le(c.shp, segundo + 48)]).toEqual([2, 10, 0, 5]);
  });

  it("contorno anti-horário é gravado horário; furo horário é gravado anti-horário", () => {
    const externoAnti = quadrado(0, 0, 10);
    const furoHorario = quadrado(2, 2, 2).reverse();
    const externoHorario = quadrado(20, 0, 5).reverse();
    const furoAnti = quadrado(21, 1, 1);
    expect(orientacao(externoAnti)).toBeGreaterThan(0);
    const s = shapefilePoligonos([[[externoAnti, furoHorario], [externoHorario, furoAnti]]], "v", [1]);
    const aneis = aneisDoRegistro(s.shp, s.shx, 0);
    expect(aneis.map((a) => Math.sign(orientacao(a)))).toEqual([-1, 1, -1, 1]);
    expect(aneis[0]).toEqual(externoAnti.slice().reverse());
    expect(aneis[1]).toEqual(quadrado(2, 2, 2));
    expect(aneis[2]).toEqual(externoHorario);
    expect(aneis[3]).toEqual(furoAnti);
  });

  it("tabela de doses: cabeçalho, campo e textos", () => {
    const d = c.dbf;
    expect(d.length).toBe(65 + 2 * 20 + 1);
    // The last-update date is today's (year counted from 1900: 2026 is 126).
    const hoje = new Date();
    expect(Array.from(d.slice(0, 4))).toEqual([3, hoje.getFullYear() - 1900, hoje.getMonth() + 1, hoje.getDate()]);
    expect(le(d, 4)).toBe(2);
    expect([d[8] | (d[9] << 8), d[10] | (d[11] << 8)]).toEqual([65, 20]);
    expect(ascii(d.slice(32, 43))).toBe("Calcario__\u0000");
    expect([String.fromCharCode(d[43]), d[48], d[49]]).toEqual(["N", 19, 6]);
    expect(d[64]).toBe(13);
    expect(ascii(d.slice(65, 85))).toBe(" " + " ".repeat(11) + "2.500000");
    expect(ascii(d.slice(85, 105))).toBe(" " + " ".repeat(11) + "0.000000");
    expect(d[105]).toBe(26);
  });

  it.each<[number | null, string]>([
    [2.5, "           2.500000"],
    [null, "           0.000000"],
    [NaN, "           0.000000"],
    [-0.0000004, "          -0.000000"],
    [123456789012.25, "123456789012.250000".slice(0, 19)],
    [1e25, "1e+25".padStart(19, " ")],
  ])("dose %s -> %j", (dose, esperado) => {
    expect(textoDose(dose)).toBe(esperado);
    expect(textoDose(dose)).toHaveLength(19);
  });

  it.each([
    [CALCARIO, "Calcario__"],
    ["Fósforo P2O5 (kg/ha)", "Fosforo_P2"],
    ["", "valor"],
    ["K", "K"],
  ])("nomeCampoDbf(%j) = %j", (rotulo, nome) => {
    expect(nomeCampoDbf(rotulo)).toBe(nome);
  });
});

describe("bytes do conjunto de pontos", () => {
  it("lista vazia: .shp e .shx de 100 bytes com caixa zero, .dbf de 66", () => {
    const c = shapefilePontos([]);
    expect([c.shp.length, c.shx.length, c.dbf.length]).toEqual([100, 100, 66]);
    expect([f64(c.shp, 36), f64(c.shp, 44), f64(c.shp, 52), f64(c.shp, 60)]).toEqual([0, 0, 0, 0]);
    expect(le(c.shp, 32)).toBe(1);
    expect(c.prj).toBe(PRJ_WGS84);
  });

  it("registros de 28 bytes, ID de 24 caracteres em Latin-1", () => {
    const c = shapefilePontos([{ id: "Á1", lon: -47.1, lat: -23.2 }, { id: "x".repeat(30), lon: -47, lat: -23 }, { lon: 1, lat: 2 }]);
    expect(c.shp.length).toBe(100 + 28 * 3);
    expect([be(c.shp, 128), be(c.shp, 132), le(c.shp, 136), f64(c.shp, 140), f64(c.shp, 148)]).toEqual([2, 10, 1, -47, -23]);
    expect([be(c.shx, 108), be(c.shx, 112)]).toEqual([64, 10]);
    expect([f64(c.shp, 36), f64(c.shp, 44), f64(c.shp, 52), f64(c.shp, 60)]).toEqual([-47.1, -23.2, 1, 2]);
    const d = c.dbf;
    expect([d[8] | (d[9] << 8), d[10] | (d[11] << 8)]).toEqual([65, 25]);
    expect([ascii(d.slice(32, 34)), String.fromCharCode(d[43]), d[48], d[49]]).toEqual(["ID", "C", 24, 0]);
    expect(Array.from(d.slice(66, 90))).toEqual([0xc1, 0x31, ...Array(22).fill(32)]);
    expect(ascii(d.slice(91, 115))).toBe("x".repeat(24));
    expect(ascii(d.slice(116, 140))).toBe(" ".repeat(24));
  });
});

describe("arquivos ZIP lidos pelo GDAL", () => {
  let pasta: ReturnType<typeof pastaTemporaria>;
  beforeAll(() => {
    pasta = pastaTemporaria();
  });
  // Every test that needs GDAL fails (never skips) when its tools are missing.
  beforeEach(exigirGdal);
  afterAll(() => pasta?.limpar());

  /** Path of an entry of the archive, as GDAL reads it straight from the ZIP. */
  function abrir(nome: string, bytes: Uint8Array): (entrada: string) => string {
    const zip = gravar(pasta.dir, nome, bytes);
    return (entrada) => dentroDoZip(zip, entrada);
  }

  it("doses: uma pasta por camada, geometrias, doses e WGS84 como gravados", async () => {
    const zonas: Zona[] = [
      ...zonasTeste,
      {
        id: "z3",
        geometry: { type: "Polygon", coordinates: [quadrado(-46.94, -23.5, 0.01), quadrado(-46.936, -23.496, 0.002)] },
        propriedades: { [CALCARIO]: "1,75", Gesso: 900 },
      },
    ];
    const arquivo = await exportarShapefilesDoses(zonas, [camada(CALCARIO), camada("Gesso")], { talhao: "Talhão 1" });
    expect(arquivo.nomeArquivo).toBe("talhao_1_shapefiles.zip");
    expect(arquivo.avisos).toBeUndefined();
    const c = "talhao_1_calcario_t_ha";
    const zip = gravar(pasta.dir, arquivo.nomeArquivo, arquivo.bytes);
    expect(listarZip(zip)).toEqual([
      `${c}/`, `${c}/${c}.shp`, `${c}/${c}.shx`, `${c}/${c}.dbf`, `${c}/${c}.prj`, `${c}/${c}.cpg`,
      "talhao_1_gesso/", "talhao_1_gesso/talhao_1_gesso.shp", "talhao_1_gesso/talhao_1_gesso.shx",
      "talhao_1_gesso/talhao_1_gesso.dbf", "talhao_1_gesso/talhao_1_gesso.prj", "talhao_1_gesso/talhao_1_gesso.cpg",
    ]);
    const entrada = abrir("doses.zip", arquivo.bytes);
    const shp = entrada(`${c}/${c}.shp`);
    const resumo = resumoGdal(shp);
    expect(resumo).toMatch(/Geometry: Polygon/);
    expect(resumo).toMatch(/Feature Count: 3/);
    expect(resumo).toMatch(/Extent: \(-47\.000000, -23\.520000\) - \(-46\.930000, -23\.490000\)/);
    expect(resumo).toMatch(/GEOGCRS\["WGS 84"/);
    expect(resumo).toMatch(/Calcario__: Real \(19\.6\)/);
    const lidas = lerComGdal(shp);
    expect(lidas.map((f) => f.properties.Calcario__)).toEqual([2.5, 0, 1.75]);
    lidas.forEach((f, i) => expect(mesmaGeometria(poligonosDe(f.geometry), poligonosDe(zonas[i].geometry))).toBe(true));
    expect(lerComGdal(entrada("talhao_1_gesso/talhao_1_gesso.shp")).map((f) => f.properties.Gesso)).toEqual([0, 0, 900]);
  });

  it("zona sem anéis utilizáveis fica de fora com aviso, e o resto continua correto", async () => {
    const ruins: Zona[] = [
      { id: "vazia", geometry: { type: "Polygon", coordinates: [] }, propriedades: {} },
      zonasTeste[0],
      { id: "nan", nome: "Com NaN", geometry: { type: "Polygon", coordinates: [[[NaN, 0], [1, 0], [1, 1], [NaN, 0]]] }, propriedades: {} },
      { id: "curta", geometry: { type: "MultiPolygon", coordinates: [[[[0, 0], [1, 1]]]] }, propriedades: {} },
    ];
    const arquivo = await exportarShapefilesDoses(ruins, [camada(CALCARIO)]);
    expect(arquivo.nomeArquivo).toBe("talhao_shapefiles.zip");
    expect(arquivo.avisos?.map((a) => [a.tipo, a.mensagem])).toEqual([
      ["zona_sem_aneis", 'Zona "vazia" deixada de fora do arquivo: o contorno não tem anéis utilizáveis.'],
      ["zona_sem_aneis", 'Zona "Com NaN" deixada de fora do arquivo: o contorno não tem anéis utilizáveis.'],
      ["zona_sem_aneis", 'Zona "curta" deixada de fora do arquivo: o contorno não tem anéis utilizáveis.'],
    ]);
    const shp = abrir("ruins.zip", arquivo.bytes)("talhao_calcario_t_ha/talhao_calcario_t_ha.shp");
    expect(resumoGdal(shp)).toMatch(/Extent: \(-47\.000000, -23\.500000\) - \(-46\.990000, -23\.490000\)/);
    const lidas = lerComGdal(shp);
    expect(lidas.map((f) => f.properties.Calcario__)).toEqual([2.5]);
    expect(mesmaGeometria(poligonosDe(lidas[0].geometry), poligonosDe(zonasTeste[0].geometry))).toBe(true);
  });

  it.each([
    ["24 caracteres iguais", "Ponto de coleta do Norte-1", "Ponto de coleta do Norte-2"],
    ["só um espaço no fim", "P1", "P1 "],
    ["letras fora do Latin-1 que viram o mesmo ?", "P☃", "P☂"],
  ])("amostragem: IDs que ficariam iguais no campo ID (%s) são recusados antes de gravar", async (_caso, a, b) => {
    const pontos = [
      { id: a, lon: -47, lat: -23 },
      { id: b, lon: -47.1, lat: -23.1 },
    ];
    await expect(exportarShapefileAmostragem(pontos, { talhao: "t" })).rejects.toThrow(mensagemIdsColidem(a, b));
  });

  it("amostragem: IDs longos mas distintos nos 24 primeiros caracteres são gravados", async () => {
    const pontos = [
      { id: "A".repeat(23) + "1" + "x", lon: -47, lat: -23 },
      { id: "A".repeat(23) + "2" + "x", lon: -47.1, lat: -23.1 },
    ];
    await expect(exportarShapefileAmostragem(pontos, { talhao: "t" })).resolves.toBeTruthy();
  });

  it("a data de atualização do .dbf é o dia da gravação, com o ano contado a partir de 1900", () => {
    expect(Array.from(montarDbf([], [], new Date(2026, 2, 9)).slice(0, 4))).toEqual([3, 126, 3, 9]);
    expect(Array.from(montarDbf([], [], new Date(2000, 11, 31)).slice(0, 4))).toEqual([3, 100, 12, 31]);
  });

  it("nomes de mais de 200 bytes são cortados nas pastas e arquivos de dentro do zip", async () => {
    const longo = "Fazenda ".repeat(40);
    const arquivo = await exportarShapefilesDoses([zonasTeste[0]], [camada("Calcário (t/ha)")], { talhao: longo });
    const nomes = listarZip(gravar(pasta.dir, "longo.zip", arquivo.bytes));
    for (const n of nomes) for (const parte of n.split("/")) expect(parte.replace(/\.[a-z]+$/, "").length).toBeLessThanOrEqual(200);
  });

  it("pastas cortadas em 200 bytes que ficam iguais: o sufixo entra nos 200 bytes, não depois deles", async () => {
    const longo = "Fazenda ".repeat(40);
    const arquivo = await exportarShapefilesDoses([zonasTeste[0]], [camada("Calcário (t/ha)"), camada("Gesso"), camada("Gesso")], { talhao: longo });
    const nomes = listarZip(gravar(pasta.dir, "longas.zip", arquivo.bytes));
    const pastas = nomes.filter((n) => n.endsWith("/")).map((n) => n.slice(0, -1));
    // Every layer's name begins with the field's 319-byte slug: all three are cut to the same 200 bytes.
    const slug = "fazenda_".repeat(40);
    expect(pastas).toEqual([slug.slice(0, 200), `${slug.slice(0, 198)}_1`, `${slug.slice(0, 198)}_2`]);
    for (const p of pastas) expect(nomes).toContain(`${p}/${p}.shp`);
  });

  it("pastas que colidem depois do sufixo ganham outro sufixo; nenhuma camada se perde", async () => {
    const arquivo = await exportarShapefilesDoses([zonasTeste[0]], [camada("a"), camada("a"), camada("a 1"), camada("a")], { talhao: "t" });
    const pastas = listarZip(gravar(pasta.dir, "colisao.zip", arquivo.bytes)).filter((n) => n.endsWith("/"));
    expect(pastas).toEqual(["t_a/", "t_a_1/", "t_a_1_2/", "t_a_3/"]);
  });

  it("amostragem: pontos, IDs e WGS84 pelo GDAL, que lê os nomes pelo .cpg; Latin-1 volta certo pela nossa importação", async () => {
    const pontos = [
      { id: "Á1", lon: -47.123456789, lat: -23.5 },
      { id: "2", lon: -47.1, lat: -23.4 },
      { id: "ruim", lon: NaN, lat: -23 },
      { id: "São João — 🌱 Őr ŁX", lon: -47.2, lat: -23.3 },
    ];
    const arquivo = await exportarShapefileAmostragem(pontos, { talhao: "Talhão Norte" });
    expect(arquivo.nomeArquivo).toBe("talhao_norte_amostragem.zip");
    expect(arquivo.avisos?.map((a) => a.mensagem)).toEqual(['Ponto "ruim" deixado de fora do arquivo: coordenadas inválidas.']);
    const b = "talhao_norte_amostragem";
    expect(listarZip(gravar(pasta.dir, `${b}.zip`, arquivo.bytes))).toEqual([`${b}.shp`, `${b}.shx`, `${b}.dbf`, `${b}.prj`, `${b}.cpg`]);
    const entrada = abrir("amostragem.zip", arquivo.bytes);
    const shp = entrada(`${b}.shp`);
    const resumo = resumoGdal(shp);
    expect(resumo).toMatch(/Geometry: Point/);
    expect(resumo).toMatch(/GEOGCRS\["WGS 84"/);
    expect(resumo).toMatch(/ID: String \(24\.0\)/);
    expect(await (await JSZip.loadAsync(arquivo.bytes)).file(`${b}.cpg`)!.async("string")).toBe("ISO-8859-1");
    const lidas = lerComGdal(shp);
    expect(lidas.map((f) => [f.properties.ID, f.geometry?.coordinates])).toEqual([
      ["Á1", [-47.123456789, -23.5]],
      ["2", [-47.1, -23.4]],
      ["São João - ? Or LX", [-47.2, -23.3]],
    ]);
    const pacote = await JSZip.loadAsync(arquivo.bytes);
    const ler = (nome: string) => pacote.file(nome)!.async("uint8array");
    const nossa = importarZonasShapefile({ shp: await ler(`${b}.shp`), dbf: await ler(`${b}.dbf`), prj: await pacote.file(`${b}.prj`)!.async("string") });
    expect(nossa.featureCollection.features.map((f) => f.properties?.ID)).toEqual(["Á1", "2", "São João - ? Or LX"]);
  });

  it("nomeBase passa pela regra de nomes: nada de caminho no ZIP", async () => {
    const arquivo = await exportarShapefileAmostragem([{ id: "1", lon: 0, lat: 0 }], { nomeBase: "../../Pontos/ Ação" });
    expect(arquivo.nomeArquivo).toBe("pontos_acao.zip");
    const nomes = listarZip(gravar(pasta.dir, "base.zip", arquivo.bytes));
    expect(nomes).toEqual(["pontos_acao.shp", "pontos_acao.shx", "pontos_acao.dbf", "pontos_acao.prj", "pontos_acao.cpg"]);
  });
});
