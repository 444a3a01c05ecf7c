// How much a chosen file may hold before it is refused: each cap in one place.
import { Falha } from "../app/comum/falha";
import { formatarNumero } from "../app/comum/formatos";

const MIB = 1024 * 1024;

/** Bytes one chosen file, one archive entry or all entries read from one archive may hold. */
export const LIMITE_BYTES = 256 * MIB;
/** Inflated to compressed size past which an entry is a bomb, not data (DEFLATE tops out near 1032; text and tables stay far below). */
export const RAZAO_COMPRESSAO_MAXIMA = 500;
/** Below this inflated size no ratio is suspicious. */
export const RAZAO_A_PARTIR_DE = MIB;
/** Features one zone or point file may hold. */
export const LIMITE_FEICOES = 20000;

const mb = (bytes: number) => Math.round(bytes / MIB);

export const mensagemArquivoGrande = (nome: string) =>
  `O arquivo "${nome}" passa de ${mb(LIMITE_BYTES)} MB, o máximo que o programa lê.`;

export const MENSAGEM_ZIP_GRANDE = `O arquivo compactado se expande a mais de ${mb(LIMITE_BYTES)} MB, o máximo que o programa lê; ele não foi aberto.`;

export const MENSAGEM_ZIP_RAZAO =
  "O arquivo compactado tem uma taxa de compressão impossível para dados reais (possível bomba de compressão); ele não foi aberto.";

export const mensagemFeicoesDemais = (n: number) =>
  `O arquivo tem ${formatarNumero(n, 0)} feições, mais que o máximo de ${formatarNumero(LIMITE_FEICOES, 0)}; divida-o em arquivos menores.`;

/** Refuses a feature count past the cap. */
export function conferirFeicoes(n: number): void {
  if (n > LIMITE_FEICOES) throw new Falha(mensagemFeicoesDemais(n));
}
