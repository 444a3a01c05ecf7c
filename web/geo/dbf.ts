import { parseDbf } from "shpjs";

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

/** Records are UTF-8 when they decode as such; otherwise Windows-1252 (Brazilian tables). */
function codificacao(bytes: Uint8Array): string {
  const inicio = bytes[8] | (bytes[9] << 8);
  try {
    new TextDecoder("utf-8", { fatal: true }).decode(bytes.subarray(inicio));
    return "utf-8";
  } catch {
    return "windows-1252";
  }
}

function limparValor(valor: unknown): unknown {
  if (typeof valor === "number" && Number.isNaN(valor)) return null;
  if (valor instanceof Date && Number.isNaN(valor.getTime())) return null;
  return valor;
}

/** Attribute records of a .dbf, in file order. */
export function lerDbf(bytes: Uint8Array): Record<string, unknown>[] {
  conferirCabecalho(bytes);
  let linhas: Record<string, unknown>[];
  try {
    const vista = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    linhas = parseDbf(vista, codificacao(bytes)) as Record<string, unknown>[];
  } catch {
    throw new Error(ERRO_DBF);
  }
  return linhas.map((linha) => {
    const saida: Record<string, unknown> = {};
    for (const [chave, valor] of Object.entries(linha)) saida[chave] = limparValor(valor);
    return saida;
  });
}
