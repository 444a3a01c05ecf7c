import { crc32, createInflateRaw, deflateRawSync } from "node:zlib";
import JSZip from "jszip";
import { afterEach, describe, expect, test, vi } from "vitest";
import { zerosDeflate, zipDeflate } from "./teste/zipDeflate";
import { MENSAGEM_ZIP_GRANDE, MENSAGEM_ZIP_RAZAO } from "./limites";
import { ERRO_ZIP, lerZip } from "./zip";

const texto = (b: Uint8Array) => new TextDecoder().decode(b);
const grande = "<Placemark><name>Zona</name></Placemark>".repeat(2000);

async function arquivo(opcoes: JSZip.JSZipGeneratorOptions<"uint8array"> = {}): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file("Talhão Sul/doc.kml", grande, { compression: "DEFLATE" });
  zip.file("leia-me.txt", "sem compressão", { compression: "STORE" });
  zip.folder("vazia");
  zip.file("nada.txt", "");
  return zip.generateAsync({ type: "uint8array", comment: "comentário do arquivo", ...opcoes });
}

/** Offset of the central-directory record of `nome` (byte positions are those of the format). */
function registro(bytes: Uint8Array, nome: string): number {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let p = 0; p + 46 <= bytes.length; p++)
    if (v.getUint32(p, true) === 0x02014b50 && texto(bytes.subarray(p + 46, p + 46 + v.getUint16(p + 28, true))) === nome) return p;
  throw new Error(`sem ${nome}`);
}

/** A one-entry stored archive written with ZIP64 records only: saturated sizes, offsets and count. */
function arquivoZip64(nome: string, conteudo: Uint8Array): Uint8Array {
  const n = new TextEncoder().encode(nome);
  const partes: number[] = [];
  const u16 = (x: number) => partes.push(x & 0xff, x >>> 8);
  const u32 = (x: number) => (u16(x & 0xffff), u16(x >>> 16));
  const u64 = (x: number) => (u32(x % 2 ** 32), u32(Math.floor(x / 2 ** 32)));
  const crc = crc32(conteudo);
  u32(0x04034b50), u16(45), u16(0x800), u16(0), u32(0), u32(crc), u32(conteudo.length), u32(conteudo.length), u16(n.length), u16(0);
  partes.push(...n, ...conteudo);
  const central = partes.length;
  u32(0x02014b50), u16(45), u16(45), u16(0x800), u16(0), u32(0), u32(crc), u32(0xffffffff), u32(0xffffffff);
  u16(n.length), u16(28), u16(0), u16(0), u16(0), u32(0), u32(0xffffffff);
  partes.push(...n);
  u16(0x0001), u16(24), u64(conteudo.length), u64(conteudo.length), u64(0);
  const fim64 = partes.length;
  u32(0x06064b50), u64(44), u16(45), u16(45), u32(0), u32(0), u64(1), u64(1), u64(fim64 - central), u64(central);
  u32(0x07064b50), u32(0), u64(fim64), u32(1);
  u32(0x06054b50), u16(0), u16(0), u16(0xffff), u16(0xffff), u32(0xffffffff), u32(0xffffffff), u16(0);
  return new Uint8Array(partes);
}

describe("lerZip", () => {
  test.each([
    ["central sizes", {}],
    ["data descriptors after each entry", { streamFiles: true }],
  ])("lists the entries in order and gives their contents (%s)", async (_c, opcoes) => {
    const entradas = lerZip(await arquivo(opcoes));
    expect(entradas.map((e) => [e.nome, e.pasta])).toEqual([
      ["Talhão Sul/", true],
      ["Talhão Sul/doc.kml", false],
      ["leia-me.txt", false],
      ["vazia/", true],
      ["nada.txt", false],
    ]);
    const [, doc, leia, , nada] = entradas;
    expect(texto(await doc.bytes())).toBe(grande);
    expect(texto(await leia.bytes())).toBe("sem compressão");
    expect(await nada.bytes()).toEqual(new Uint8Array());
  });

  test("reads the ZIP64 end record and the sizes and offset of the ZIP64 extra field", async () => {
    const [e] = lerZip(arquivoZip64("doc.kml", new TextEncoder().encode("<kml/>")));
    expect([e.nome, texto(await e.bytes())]).toEqual(["doc.kml", "<kml/>"]);
  });

  test.each([
    ["is not an archive", new TextEncoder().encode("<kml></kml>")],
    ["is cut inside its directory", (b: Uint8Array) => b.subarray(0, b.length - 60)],
    ["points its directory past the end", (b: Uint8Array) => {
      const c = b.slice();
      new DataView(c.buffer).setUint32(c.length - 22 - "comentário do arquivo".length - 1 + 16, c.length, true);
      return c;
    }],
  ])("a file that %s is refused while listing", async (_c, dano) => {
    const bytes = typeof dano === "function" ? dano(await arquivo()) : dano;
    expect(() => lerZip(bytes)).toThrowError(new Error(ERRO_ZIP));
  });

  /** The archive with bytes inside the compressed data of its KML overwritten. */
  const dadosDanificados = (b: Uint8Array) => {
    const c = b.slice();
    const v = new DataView(c.buffer);
    const local = v.getUint32(registro(c, "Talhão Sul/doc.kml") + 42, true);
    const dados = local + 30 + v.getUint16(local + 26, true);
    c.fill(0xff, dados + 10, dados + 40);
    return c;
  };
  const mexer = (campo: number, valor: number, largura: 2 | 4 = 4) => (b: Uint8Array) => {
    const c = b.slice();
    const v = new DataView(c.buffer);
    const p = registro(c, "Talhão Sul/doc.kml") + campo;
    if (largura === 2) v.setUint16(p, valor, true);
    else v.setUint32(p, valor, true);
    return c;
  };
  test.each([
    ["damaged compressed data", dadosDanificados, ERRO_ZIP],
    ["a stated size smaller than the content", mexer(24, grande.length - 1), ERRO_ZIP],
    ["a stated size larger than the content", mexer(24, grande.length + 1), ERRO_ZIP],
    ["a stated size no DEFLATE data can reach", mexer(24, 0x7fffffff), ERRO_ZIP],
    ["a compressed size past the end", mexer(20, 0x7fffffff), ERRO_ZIP],
    ["a local header offset that misses the header", mexer(42, 1), ERRO_ZIP],
    ["the encryption flag", mexer(8, 1, 2), "O arquivo compactado tem conteúdo protegido por senha, que não é lido."],
    ["another compression method (bzip2)", mexer(10, 12, 2), "O arquivo compactado usa um método de compressão que não é lido (só DEFLATE ou sem compressão)."],
  ])("an entry with %s is refused when read, in pt-BR", async (_c, dano, mensagem) => {
    const entradas = lerZip(dano(await arquivo()));
    await expect(entradas[1].bytes()).rejects.toThrowError(new Error(mensagem));
    expect(texto(await entradas[2].bytes())).toBe("sem compressão");
  });

  test("damaged compressed data keeps the decompressor's error as the cause", async () => {
    const erro: Error = await lerZip(dadosDanificados(await arquivo()))[1].bytes().then(
      () => new Error("lido"),
      (e: unknown) => e as Error,
    );
    expect(erro).toEqual(new Error(ERRO_ZIP));
    expect(erro.cause).toBeInstanceOf(Error);
    expect((erro.cause as Error).message).not.toBe(ERRO_ZIP);
  });
});

describe("lerZip: limites", () => {
  const GIB = 1 << 30;
  // 1 GiB of zeros deflated: about 1 MB, the largest ratio DEFLATE reaches.
  const bomba = zerosDeflate(1024);

  /** Time and largest growth of array-buffer memory (sampled every few milliseconds) while `passo` runs. */
  async function medir(passo: () => Promise<unknown>): Promise<{ ms: number; mb: number }> {
    const antes = process.memoryUsage().arrayBuffers;
    let pico = antes;
    const amostrar = () => (pico = Math.max(pico, process.memoryUsage().arrayBuffers));
    const relogio = setInterval(amostrar, 5);
    const t = performance.now();
    await passo().catch(() => undefined);
    const ms = performance.now() - t;
    clearInterval(relogio);
    amostrar();
    return { ms, mb: (pico - antes) / 2 ** 20 };
  }

  test.each([
    ["1 MB que se expande a 1 GiB", false],
    ["o mesmo em registros ZIP64", true],
  ])("%s: recusado em pt-BR em menos de 1 s, sem reservar a memória", async (_n, zip64) => {
    const [e] = lerZip(zipDeflate([["doc.kml", bomba, GIB]], zip64));
    await expect(e.bytes()).rejects.toThrowError(new Error(MENSAGEM_ZIP_GRANDE));
    const custo = await medir(() => e.bytes());
    expect(custo.ms).toBeLessThan(1000);
    expect(custo.mb).toBeLessThan(64);
  });

  test("um tamanho declarado pequeno não deixa expandir além dele: a expansão para logo", async () => {
    const [e] = lerZip(zipDeflate([["doc.kml", bomba, 2 << 20]]));
    const custo = await medir(() => expect(e.bytes()).rejects.toThrowError(new Error(ERRO_ZIP)));
    expect(custo.ms).toBeLessThan(1000);
  });

  /** A decompressor as WebKit's: each written chunk is inflated whole before any of it is handed out. */
  class InflaCadaEscrita extends TransformStream<Uint8Array, Uint8Array> {
    constructor() {
      const z = createInflateRaw({ chunkSize: 1 << 22 });
      const inflar = (chunk: Uint8Array | null) =>
        new Promise<Buffer>((ok, falha) => {
          const partes: Buffer[] = [];
          const dado = (p: Buffer) => partes.push(p);
          z.on("data", dado).once("error", falha);
          const fim = () => (z.off("data", dado), ok(Buffer.concat(partes)));
          if (chunk) z.write(chunk, fim);
          else z.end(fim);
        });
      super({
        transform: async (chunk, saida) => saida.enqueue(new Uint8Array(await inflar(chunk))),
        flush: async (saida) => saida.enqueue(new Uint8Array(await inflar(null))),
      });
    }
  }
  afterEach(() => vi.unstubAllGlobals());

  test("300 MiB declarados como 64 KiB, num decompressor que expande cada escrita inteira (como o do WebKit): a expansão para logo, sem reservar a memória", async () => {
    const dados = zerosDeflate(300);
    vi.stubGlobal("DecompressionStream", InflaCadaEscrita);
    const [e] = lerZip(zipDeflate([["doc.kml", dados, 64 << 10]]));
    const custo = await medir(() => expect(e.bytes()).rejects.toThrowError(new Error(ERRO_ZIP)));
    // One slice inflates to about 16 MB: a moment even on a loaded machine.
    expect(custo.ms).toBeLessThan(3000);
    expect(custo.mb).toBeLessThan(64);
    // The same decompressor reads a real entry whole.
    const kml = new TextEncoder().encode(grande.repeat(20));
    const [bom] = lerZip(zipDeflate([["doc.kml", deflateRawSync(kml), kml.length]]));
    expect(texto(await bom.bytes())).toBe(grande.repeat(20));
  });

  test("taxa de compressão impossível para dados reais é recusada mesmo abaixo do tamanho máximo", async () => {
    const [e] = lerZip(zipDeflate([["doc.kml", deflateRawSync(new Uint8Array(100 << 20)), 100 << 20]]));
    await expect(e.bytes()).rejects.toThrowError(new Error(MENSAGEM_ZIP_RAZAO));
  });

  test("as entradas lidas de um arquivo somam contra o mesmo máximo; ler uma entrada de novo não conta duas vezes", async () => {
    const texto = new TextEncoder().encode(Array.from({ length: 1 << 20 }, (_, i) => `<Placemark><name>Zona ${i}</name></Placemark>\n`).join("").slice(0, 40 << 20));
    const dados = deflateRawSync(texto, { level: 1 });
    const tamanho = texto.length;
    const [a, b, c, d, e, f, g] = lerZip(zipDeflate(Array.from({ length: 7 }, (_, i) => [`${i}.kml`, dados, tamanho])));
    for (const entrada of [a, a, b, c, d, e, f]) expect((await entrada.bytes()).length).toBe(tamanho);
    await expect(g.bytes()).rejects.toThrowError(new Error(MENSAGEM_ZIP_GRANDE));
  }, 60000);
});
