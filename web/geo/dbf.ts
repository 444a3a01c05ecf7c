import { lerNumero } from "./numero";

const ERRO_DBF = "O arquivo .dbf está danificado ou não é uma tabela dBASE.";

function conferirCabecalho(bytes: Uint8Array): void {
  if (bytes.length < 33) throw new Error(ERRO_DBF);
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const registros = v.getUint32(4, true);
  const tamCabecalho = v.getUint16(8, true);
  const tamRegistro = v.getUint16(10, true);
  if (tamCabecalho < 33 || tamCabecalho > bytes.length || tamRegistro < 1) throw new Error(ERRO_DBF);
  // The reader finds records right after a standard descriptor block.
  let campos = 0;
  let soma = 1;
  let pos = 32;
  while (pos < tamCabecalho - 1 && bytes[pos] !== 13) {
    if (pos + 32 > bytes.length) throw new Error(ERRO_DBF);
    soma += bytes[pos + 16];
    campos++;
    pos += 32;
  }
  if (bytes[pos] !== 13 || tamCabecalho !== 32 * campos + 33 || soma > tamRegistro) throw new Error(ERRO_DBF);
  if (tamCabecalho + registros * tamRegistro > bytes.length) throw new Error(ERRO_DBF);
}

interface CampoTabela {
  nome: Uint8Array;
  tipo: string;
  inicio: number;
  tamanho: number;
}

function camposDa(bytes: Uint8Array): CampoTabela[] {
  const campos: CampoTabela[] = [];
  let inicio = 1;
  for (let pos = 32; bytes[pos] !== 13; pos += 32) {
    const tamanho = bytes[pos + 16];
    const nome = bytes.subarray(pos, pos + 11);
    const fimNome = nome.indexOf(0);
    campos.push({ nome: fimNome < 0 ? nome : nome.subarray(0, fimNome), tipo: String.fromCharCode(bytes[pos + 11]), inicio, tamanho });
    inicio += tamanho;
  }
  return campos;
}

const utf8Estrito = new TextDecoder("utf-8", { fatal: true });
const utf8 = new TextDecoder("utf-8");
const windows1252 = new TextDecoder("windows-1252");

/**
 * UTF-8 when some text value holds a valid multi-byte sequence; otherwise Windows-1252 (the
 * Brazilian tables of older programs), where every byte is a letter.
 */
function ehUtf8(bytes: Uint8Array, campos: CampoTabela[], registros: number, inicio: number, tamRegistro: number): boolean {
  const textos = function* () {
    for (const c of campos) yield c.nome;
    for (let r = 0; r < registros; r++)
      for (const c of campos)
        if (c.tipo === "C") yield bytes.subarray(inicio + r * tamRegistro + c.inicio, inicio + r * tamRegistro + c.inicio + c.tamanho);
  };
  for (const valor of textos()) {
    if (!valor.some((b) => b >= 0x80)) continue;
    try {
      utf8Estrito.decode(valor);
      return true;
    } catch {
      // not this one
    }
  }
  return false;
}

/** A UTF-8 value on its own: a sequence cut at the field's end is dropped, other bad bytes become U+FFFD. */
function textoUtf8(valor: Uint8Array): string {
  try {
    return utf8Estrito.decode(valor);
  } catch {
    let fim = valor.length;
    while (fim > 0 && valor[fim - 1] === 0x20) fim--;
    let inicioSequencia = fim - 1;
    while (inicioSequencia > 0 && (valor[inicioSequencia] & 0xc0) === 0x80) inicioSequencia--;
    const primeiro = valor[inicioSequencia];
    const esperado = primeiro >= 0xf0 ? 4 : primeiro >= 0xe0 ? 3 : primeiro >= 0xc0 ? 2 : 1;
    if (inicioSequencia >= 0 && esperado > fim - inicioSequencia) fim = inicioSequencia;
    return utf8.decode(valor.subarray(0, fim));
  }
}

function dataDe(texto: string): Date | null {
  const m = /^(\d{4})(\d{2})(\d{2})$/.exec(texto);
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return Number.isNaN(d.getTime()) ? null : d;
}

function valorDe(tipo: string, bruto: Uint8Array, decodificar: (b: Uint8Array) => string): unknown {
  const texto = decodificar(bruto).replace(/\0/g, "").trim();
  switch (tipo) {
    case "N":
    case "F":
    case "O":
      return lerNumero(texto);
    case "L":
      return /^[TtYy]$/.test(texto) ? true : /^[FfNn]$/.test(texto) ? false : null;
    case "D":
      return dataDe(texto);
    default:
      return texto;
  }
}

/** Attribute records of a .dbf, in file order; each text value is decoded on its own. */
export function lerDbf(bytes: Uint8Array): Record<string, unknown>[] {
  conferirCabecalho(bytes);
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const registros = v.getUint32(4, true);
  const inicio = v.getUint16(8, true);
  const tamRegistro = v.getUint16(10, true);
  const campos = camposDa(bytes);
  const decodificar = ehUtf8(bytes, campos, registros, inicio, tamRegistro) ? textoUtf8 : (b: Uint8Array) => windows1252.decode(b);
  const nomes = campos.map((c) => decodificar(c.nome).trim());
  const linhas: Record<string, unknown>[] = [];
  for (let r = 0; r < registros; r++) {
    const base = inicio + r * tamRegistro;
    const linha: Record<string, unknown> = {};
    campos.forEach((c, i) => (linha[nomes[i]] = valorDe(c.tipo, bytes.subarray(base + c.inicio, base + c.inicio + c.tamanho), decodificar)));
    linhas.push(linha);
  }
  return linhas;
}
