import { decodificadorDe, decodificarUtf8, nomeCodificacao, type Decodificador } from "./codificacao";
import { lerNumero } from "./numero";
import type { Aviso } from "./tipos";
import { Falha } from "../app/comum/falha";

const ERRO_DBF = "O arquivo .dbf está danificado ou não é uma tabela dBASE.";
// Visual FoxPro tables keep a 263-byte link to their database after the field descriptors.
const VERSOES_FOXPRO = new Set([0x30, 0x31, 0x32]);

interface CampoTabela {
  nome: Uint8Array;
  tipo: string;
  inicio: number;
  tamanho: number;
  /** Visual FoxPro's hidden null-flags field. */
  sistema: boolean;
}

interface Cabecalho {
  registros: number;
  inicio: number;
  tamRegistro: number;
  ldid: number;
  campos: CampoTabela[];
}

function lerCabecalho(bytes: Uint8Array): Cabecalho {
  if (bytes.length < 33) throw new Falha(ERRO_DBF);
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const registros = v.getUint32(4, true);
  const inicio = v.getUint16(8, true);
  const tamRegistro = v.getUint16(10, true);
  if (inicio < 33 || inicio > bytes.length || tamRegistro < 1) throw new Falha(ERRO_DBF);
  const campos: CampoTabela[] = [];
  let soma = 1;
  let pos = 32;
  while (pos < inicio - 1 && bytes[pos] !== 13) {
    if (pos + 32 > bytes.length) throw new Falha(ERRO_DBF);
    const tamanho = bytes[pos + 16];
    const nome = bytes.subarray(pos, pos + 11);
    const fimNome = nome.indexOf(0);
    campos.push({
      nome: fimNome < 0 ? nome : nome.subarray(0, fimNome),
      tipo: String.fromCharCode(bytes[pos + 11]),
      inicio: soma,
      tamanho,
      sistema: (bytes[pos + 18] & 0x01) !== 0 && VERSOES_FOXPRO.has(bytes[0]),
    });
    soma += tamanho;
    pos += 32;
  }
  // Records start where the header says; the descriptors and their terminator must fit before.
  if (bytes[pos] !== 13 || inicio < pos + 1 || soma > tamRegistro) throw new Falha(ERRO_DBF);
  if (inicio + registros * tamRegistro > bytes.length) throw new Falha(ERRO_DBF);
  return { registros, inicio, tamRegistro, ldid: bytes[29], campos };
}

const utf8Estrito = new TextDecoder("utf-8", { fatal: true });
const WINDOWS_1252 = decodificadorDe("cp1252")!;

/**
 * With no stated code page: UTF-8 when every text holding bytes above 0x7F is valid UTF-8 and
 * one is; otherwise Windows-1252 (the Brazilian tables of older programs). One answer per table.
 */
function ehUtf8(bytes: Uint8Array, c: Cabecalho): boolean {
  let algum = false;
  const confere = (valor: Uint8Array) => {
    if (!valor.some((b) => b >= 0x80)) return true;
    algum = true;
    try {
      utf8Estrito.decode(valor);
      return true;
    } catch {
      return ehCortadoNoFim(valor);
    }
  };
  for (const campo of c.campos) if (!confere(campo.nome)) return false;
  const texto = c.campos.filter((campo) => campo.tipo === "C");
  for (let r = 0; r < c.registros; r++) {
    const base = c.inicio + r * c.tamRegistro;
    for (const campo of texto) if (!confere(bytes.subarray(base + campo.inicio, base + campo.inicio + campo.tamanho))) return false;
  }
  return algum;
}

/** Length of a UTF-8 value without a multi-byte sequence cut at the field's end (trailing blanks aside). */
function semSequenciaCortada(valor: Uint8Array): number {
  let fim = valor.length;
  while (fim > 0 && valor[fim - 1] === 0x20) fim--;
  let inicioSequencia = fim - 1;
  while (inicioSequencia > 0 && (valor[inicioSequencia] & 0xc0) === 0x80) inicioSequencia--;
  const primeiro = valor[inicioSequencia];
  const esperado = primeiro >= 0xf0 ? 4 : primeiro >= 0xe0 ? 3 : primeiro >= 0xc0 ? 2 : 1;
  return inicioSequencia >= 0 && esperado > fim - inicioSequencia ? inicioSequencia : fim;
}

/** Valid UTF-8 once a sequence cut by the field's width is dropped. */
function ehCortadoNoFim(valor: Uint8Array): boolean {
  try {
    utf8Estrito.decode(valor.subarray(0, semSequenciaCortada(valor)));
    return true;
  } catch {
    return false;
  }
}

const textoUtf8: Decodificador = (valor) => decodificarUtf8(valor.subarray(0, semSequenciaCortada(valor)));

function dataDe(texto: string): Date | null {
  const m = /^(\d{4})(\d{2})(\d{2})$/.exec(texto);
  if (!m) return null;
  const [ano, mes, dia] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const d = new Date(ano, mes - 1, dia);
  // A day or month out of range would roll over into another date.
  return d.getFullYear() === ano && d.getMonth() === mes - 1 && d.getDate() === dia ? d : null;
}

/** Visual FoxPro's binary fields: integer, double, currency and date-time. */
function valorBinario(tipo: string, bruto: Uint8Array): unknown {
  const v = new DataView(bruto.buffer, bruto.byteOffset, bruto.byteLength);
  if (tipo === "I" && bruto.length === 4) return v.getInt32(0, true);
  if (tipo === "B" && bruto.length === 8) return Number.isFinite(v.getFloat64(0, true)) ? v.getFloat64(0, true) : null;
  if (tipo === "Y" && bruto.length === 8) return Number(v.getBigInt64(0, true)) / 10000;
  if (tipo === "T" && bruto.length === 8) {
    const juliano = v.getInt32(0, true);
    if (juliano === 0) return null;
    // Julian day 2440588 is 1970-01-01.
    return new Date((juliano - 2440588) * 86400000 + v.getInt32(4, true) + new Date(0).getTimezoneOffset() * 60000);
  }
  return undefined;
}

function valorDe(tipo: string, bruto: Uint8Array, decodificar: Decodificador): unknown {
  const binario = valorBinario(tipo, bruto);
  if (binario !== undefined) return binario;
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

// Language driver ids of the .dbf header and the code page each one stands for.
const CODIGOS_LDID: Record<number, string> = {
  1: "437", 2: "850", 3: "1252", 4: "10000", 8: "865", 10: "850", 11: "437", 13: "437", 14: "850", 15: "437",
  16: "850", 17: "437", 18: "850", 19: "932", 20: "850", 21: "437", 22: "850", 23: "865", 24: "437", 25: "437",
  26: "850", 27: "437", 28: "863", 29: "850", 31: "852", 34: "852", 35: "852", 36: "860", 37: "850", 38: "866",
  55: "850", 64: "852", 77: "936", 78: "949", 79: "950", 80: "874", 87: "ISO-8859-1", 88: "1252", 89: "1252",
  100: "852", 101: "866", 102: "865", 103: "861", 104: "895", 105: "620", 106: "737", 107: "857", 108: "863",
  120: "950", 121: "949", 122: "936", 123: "932", 124: "874", 134: "737", 135: "852", 136: "857", 150: "10007",
  151: "10029", 200: "1250", 201: "1251", 202: "1254", 203: "1253", 204: "1257",
};

const avisoCodificacao = (origem: string, lidaPor?: string): Aviso => ({
  tipo: "codificacao_desconhecida",
  mensagem: lidaPor
    ? `A codificação de texto indicada ${origem} não é conhecida; os textos da tabela foram lidos ${lidaPor}.`
    : `A codificação de texto indicada ${origem} não é conhecida; os textos da tabela podem aparecer com letras trocadas.`,
});

interface FonteCodificacao {
  /** Where the encoding is stated, for the warning. */
  origem: string;
  codificacao: string | undefined;
  /** How the texts were read when this one decides after another that is not known. */
  lidaPor?: string;
}

/**
 * The table's decoder: the .cpg's encoding, else (absent or not known) the header's code page,
 * else the rule of `ehUtf8`; a warning when a stated encoding is not known.
 */
function decodificadorDaTabela(bytes: Uint8Array, c: Cabecalho, cpg: string | undefined): { decodificar: Decodificador; aviso?: Aviso } {
  const fontes: FonteCodificacao[] = [];
  if (cpg !== undefined && cpg.trim() !== "") fontes.push({ origem: `no arquivo .cpg ("${cpg.trim()}")`, codificacao: cpg });
  if (c.ldid !== 0) {
    const codigo = CODIGOS_LDID[c.ldid];
    fontes.push({
      origem: codigo ? `no cabeçalho do .dbf (página ${codigo})` : `no cabeçalho do .dbf (código ${c.ldid})`,
      codificacao: codigo,
      lidaPor: `pela página ${codigo} do cabeçalho do .dbf`,
    });
  }
  let desconhecida: string | undefined;
  for (const fonte of fontes) {
    const nome = fonte.codificacao === undefined ? null : nomeCodificacao(fonte.codificacao);
    const d = nome && decodificadorDe(nome);
    if (d) {
      const decodificar = nome === "utf-8" ? textoUtf8 : d;
      return desconhecida === undefined ? { decodificar } : { decodificar, aviso: avisoCodificacao(desconhecida, fonte.lidaPor) };
    }
    desconhecida ??= fonte.origem;
  }
  const decodificar = ehUtf8(bytes, c) ? textoUtf8 : WINDOWS_1252;
  return desconhecida === undefined ? { decodificar } : { decodificar, aviso: avisoCodificacao(desconhecida) };
}

export interface TabelaDbf {
  /** One entry per record in file order; null for a record marked as deleted. */
  registros: (Record<string, unknown> | null)[];
  avisos: Aviso[];
}

/** Attribute records of a .dbf, in file order, decoded by the text of the .cpg when there is one. */
export function lerDbf(bytes: Uint8Array, cpg?: string): TabelaDbf {
  const c = lerCabecalho(bytes);
  const { decodificar, aviso } = decodificadorDaTabela(bytes, c, cpg);
  const campos = c.campos.filter((campo) => !campo.sistema);
  const nomes = campos.map((campo) => decodificar(campo.nome).trim());
  const registros: TabelaDbf["registros"] = [];
  for (let r = 0; r < c.registros; r++) {
    const base = c.inicio + r * c.tamRegistro;
    if (bytes[base] === 0x2a) {
      registros.push(null);
      continue;
    }
    const linha: Record<string, unknown> = {};
    campos.forEach((campo, i) => (linha[nomes[i]] = valorDe(campo.tipo, bytes.subarray(base + campo.inicio, base + campo.inicio + campo.tamanho), decodificar)));
    registros.push(linha);
  }
  return { registros, avisos: aviso ? [aviso] : [] };
}
