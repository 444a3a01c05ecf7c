// Entries of a ZIP archive, read from its central directory; DEFLATE entries are inflated by the
// engine's own decompressor (DecompressionStream) a slice at a time straight into a buffer of
// their stated size, within the caps on size and compression ratio.
import { LIMITE_BYTES, MENSAGEM_ZIP_GRANDE, MENSAGEM_ZIP_RAZAO, RAZAO_A_PARTIR_DE, RAZAO_COMPRESSAO_MAXIMA } from "./limites";
import { Falha } from "../app/comum/falha";

export const ERRO_ZIP = "O arquivo compactado está danificado ou não é um ZIP.";

export interface EntradaZip {
  /** Path inside the archive, "/" separated. */
  nome: string;
  pasta: boolean;
  /** Size of the content as the directory states it. */
  tamanho: number;
  /** The entry's content; rejects when it is damaged, encrypted or packed by an unknown method. */
  bytes(): Promise<Uint8Array>;
}

const FIM = 0x06054b50;
const LOCALIZADOR_ZIP64 = 0x07064b50;
const FIM_ZIP64 = 0x06064b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;
const CHEIO32 = 0xffffffff;

class Leitor {
  readonly v: DataView;
  constructor(readonly bytes: Uint8Array) {
    this.v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }
  private dentro(pos: number, tam: number): void {
    if (!(pos >= 0 && pos + tam <= this.bytes.length)) throw new Falha(ERRO_ZIP);
  }
  u16(pos: number): number {
    this.dentro(pos, 2);
    return this.v.getUint16(pos, true);
  }
  u32(pos: number): number {
    this.dentro(pos, 4);
    return this.v.getUint32(pos, true);
  }
  u64(pos: number): number {
    this.dentro(pos, 8);
    const n = this.v.getUint32(pos, true) + this.v.getUint32(pos + 4, true) * 2 ** 32;
    if (!Number.isSafeInteger(n)) throw new Falha(ERRO_ZIP);
    return n;
  }
  trecho(pos: number, tam: number): Uint8Array {
    this.dentro(pos, tam);
    return this.bytes.subarray(pos, pos + tam);
  }
}

/** Position of the end-of-directory record: the last one, searched back over the longest comment. */
function fimDoDiretorio(l: Leitor): number {
  const ultimo = l.bytes.length - 22;
  for (let pos = ultimo; pos >= Math.max(0, ultimo - 0xffff); pos--) if (l.v.getUint32(pos, true) === FIM) return pos;
  throw new Falha(ERRO_ZIP);
}

interface Diretorio {
  quantos: number;
  inicio: number;
}

function diretorio(l: Leitor): Diretorio {
  const fim = fimDoDiretorio(l);
  const quantos = l.u16(fim + 10);
  const inicio = l.u32(fim + 16);
  if (quantos !== 0xffff && inicio !== CHEIO32) return { quantos, inicio };
  const localizador = fim - 20;
  if (localizador < 0 || l.u32(localizador) !== LOCALIZADOR_ZIP64) return { quantos, inicio };
  const fim64 = l.u64(localizador + 8);
  if (l.u32(fim64) !== FIM_ZIP64) throw new Falha(ERRO_ZIP);
  return { quantos: l.u64(fim64 + 32), inicio: l.u64(fim64 + 48) };
}

/** Sizes and offset of a central-directory record, the saturated ones taken from its ZIP64 extra field. */
function tamanhos(l: Leitor, pos: number, extra: Uint8Array) {
  let descomprimido = l.u32(pos + 24);
  let comprimido = l.u32(pos + 20);
  let local = l.u32(pos + 42);
  if (descomprimido !== CHEIO32 && comprimido !== CHEIO32 && local !== CHEIO32) return { descomprimido, comprimido, local };
  const e = new Leitor(extra);
  for (let i = 0; i + 4 <= extra.length; i += 4 + e.u16(i + 2)) {
    if (e.u16(i) !== 0x0001) continue;
    let campo = i + 4;
    const proximo = () => {
      const n = e.u64(campo);
      campo += 8;
      return n;
    };
    if (descomprimido === CHEIO32) descomprimido = proximo();
    if (comprimido === CHEIO32) comprimido = proximo();
    if (local === CHEIO32) local = proximo();
    break;
  }
  return { descomprimido, comprimido, local };
}

// Compressed data goes to the decompressor a slice at a time, each written once the output of the
// last one was taken: an engine may inflate a whole written chunk before any of it can be read
// (WebKit's does), and DEFLATE's ratio of about 1032 to 1 bounds what one slice becomes.
const FATIA = 16 * 1024;

/**
 * Inflates raw DEFLATE data into a buffer of the stated size; rejects when the data is damaged,
 * or as soon as its output passes the stated size.
 */
async function inflar(dados: Uint8Array, tamanho: number): Promise<Uint8Array> {
  const fluxo = new DecompressionStream("deflate-raw");
  const escritor = fluxo.writable.getWriter();
  const leitor = fluxo.readable.getReader();
  let parar = false;
  // Damage surfaces on the reading side; the writing side's copies of it are dropped.
  void (async () => {
    for (let i = 0; i < dados.length && !parar; i += FATIA) await escritor.write(dados.subarray(i, i + FATIA) as Uint8Array<ArrayBuffer>);
    if (!parar) await escritor.close();
  })().catch(() => {});
  const saida = new Uint8Array(tamanho);
  let pos = 0;
  const interromper = (causa?: unknown) => {
    parar = true;
    leitor.cancel().catch(() => {});
    return new Falha(ERRO_ZIP, causa === undefined ? undefined : { cause: causa });
  };
  for (;;) {
    let lido: ReadableStreamReadResult<Uint8Array>;
    try {
      lido = await leitor.read();
    } catch (erro) {
      throw interromper(erro);
    }
    if (lido.done) break;
    if (pos + lido.value.length > tamanho) throw interromper();
    saida.set(lido.value, pos);
    pos += lido.value.length;
  }
  if (pos !== tamanho) throw new Falha(ERRO_ZIP);
  return saida;
}

/**
 * The entries of an archive, in directory order; throws ERRO_ZIP when the directory cannot be read.
 * Reading refuses an entry past the size or ratio caps, and any entry once the entries read
 * from this archive together pass the size cap.
 */
export function lerZip(bytes: Uint8Array): EntradaZip[] {
  const l = new Leitor(bytes);
  let lidos = 0;
  const { quantos, inicio } = diretorio(l);
  const nomes = new TextDecoder();
  const entradas: EntradaZip[] = [];
  let pos = inicio;
  for (let n = 0; n < quantos; n++) {
    if (l.u32(pos) !== CENTRAL) throw new Falha(ERRO_ZIP);
    const opcoes = l.u16(pos + 8);
    const metodo = l.u16(pos + 10);
    const tamNome = l.u16(pos + 28);
    const tamExtra = l.u16(pos + 30);
    const nome = nomes.decode(l.trecho(pos + 46, tamNome));
    const { descomprimido, comprimido, local } = tamanhos(l, pos, l.trecho(pos + 46 + tamNome, tamExtra));
    pos += 46 + tamNome + tamExtra + l.u16(pos + 32);
    let contado = false;
    const conferirLimites = () => {
      if (descomprimido > LIMITE_BYTES) throw new Falha(MENSAGEM_ZIP_GRANDE);
      if (descomprimido > RAZAO_A_PARTIR_DE && descomprimido > comprimido * RAZAO_COMPRESSAO_MAXIMA) throw new Falha(MENSAGEM_ZIP_RAZAO);
      if (!contado) lidos += descomprimido;
      contado = true;
      if (lidos > LIMITE_BYTES) throw new Falha(MENSAGEM_ZIP_GRANDE);
    };
    entradas.push({
      nome,
      pasta: nome.endsWith("/"),
      tamanho: descomprimido,
      async bytes() {
        if (opcoes & 1) throw new Falha("O arquivo compactado tem conteúdo protegido por senha, que não é lido.");
        if (l.u32(local) !== LOCAL) throw new Falha(ERRO_ZIP);
        const dados = l.trecho(local + 30 + l.u16(local + 26) + l.u16(local + 28), comprimido);
        if (metodo === 0) {
          if (comprimido !== descomprimido) throw new Falha(ERRO_ZIP);
          conferirLimites();
          return dados.slice();
        }
        // DEFLATE never expands more than about 1032 to 1: a larger stated size is damage, not content.
        if (metodo === 8 && descomprimido > comprimido * 1032 + 64) throw new Falha(ERRO_ZIP);
        if (metodo === 8) {
          conferirLimites();
          return inflar(dados, descomprimido);
        }
        throw new Falha("O arquivo compactado usa um método de compressão que não é lido (só DEFLATE ou sem compressão).");
      },
    });
  }
  return entradas;
}
