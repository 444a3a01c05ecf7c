// One rule for a value of a soil report, typed or read from the laboratory's PDF: "< 0,1" reads
// 0.1 with a warning, a value in its parameter's unit reads its number, one in another unit is
// converted where the conversion is exact, exponent notation, negative contents and other units
// are refused with the reason.
import type { ChaveParametro } from "./tipos";

const MENOS = /\u2212/g;
// One number: digits with their "." and "," separators, a separator allowed just before the first digit.
const NUMERO = /[.,]?\d[\d.,]*/g;

/**
 * Reads a number from a lab cell such as "1.234,5", "<0,1" or "12 mg"; absent when none. Digits
 * separated by other text ("5–6", "12 mg/dm3", "0x10") are never joined: such a cell is absent.
 */
export function lerNumeroTolerante(valor: unknown): number | undefined {
  if (typeof valor === "number") return Number.isFinite(valor) ? valor : undefined;
  const texto = (valor === null || valor === undefined ? "" : String(valor).trim()).replace(MENOS, "-");
  const numeros = [...texto.matchAll(NUMERO)];
  if (numeros.length !== 1) return undefined;
  const { 0: numero, index: inicio } = numeros[0];
  // A minus sign only right before the number (blanks between allowed), and no other hyphen.
  const antes = texto.slice(0, inicio);
  const negativo = /-\s*$/.test(antes);
  if ((texto.match(/-/g) ?? []).length !== (negativo ? 1 : 0)) return undefined;
  let normal: string;
  const temVirgula = numero.includes(",");
  if (temVirgula && numero.includes(".")) {
    normal =
      numero.lastIndexOf(",") > numero.lastIndexOf(".")
        ? numero.replace(/\./g, "").replace(",", ".")
        : numero.replace(/,/g, "");
  } else if (temVirgula) {
    normal = numero.replace(/\./g, "").replace(",", ".");
  } else {
    normal = (numero.match(/\./g) ?? []).length >= 2 ? numero.replace(/\./g, "") : numero;
  }
  const n = Number(normal);
  if (!Number.isFinite(n)) return undefined;
  return negativo ? -n : n;
}


const MG_DM3 = "mg/dm³";
const CMOLC_DM3 = "cmolc/dm³";
const PORCENTO = "%";

/** The unit each parameter's values are stored in, as shown to the user; pH has none. */
export const UNIDADE_PARAMETRO: Readonly<Partial<Record<ChaveParametro, string>>> = Object.freeze({
  pMehlich: MG_DM3, s: MG_DM3, b: MG_DM3, cu: MG_DM3, fe: MG_DM3, mn: MG_DM3, zn: MG_DM3,
  k: CMOLC_DM3, ca: CMOLC_DM3, mg: CMOLC_DM3, al: CMOLC_DM3, hAl: CMOLC_DM3, sb: CMOLC_DM3, t: CMOLC_DM3,
  vPercent: PORCENTO, mPercent: PORCENTO, mo: PORCENTO, co: PORCENTO, argilaPercent: PORCENTO,
});

/** Potassium in mg/dm³, kept apart from `k` (the model has no conversion between them). */
export const UNIDADE_K_MG = MG_DM3;

/**
 * A unit as compared: lower case, no blanks, plain digits for superscripts, the SI form "dm-3"
 * as "/dm3" ("mg dm-3", "cmolc.dm⁻³", "mg dm^-3"), "cmol" read as "cmolc".
 */
export function normalizarUnidade(texto: string): string {
  return texto
    .toLowerCase()
    .replace(/\s+/g, "")
    .replace(/\.$/, "")
    .replace(/³/g, "3")
    .replace(/[⁻\u2212]/g, "-")
    .replace(/\^/g, "")
    .replace(/^([a-zµ]+)[.·]?dm-3$/, "$1/dm3")
    .replace(/^cmol\//, "cmolc/");
}

// Exact conversions into a parameter's unit (normalised forms): what a value written in the
// other unit is divided by. A soil content in % is by mass (dag/kg); one by volume (g/dm³) has
// no exact rule into it.
const DIVISORES: Readonly<Record<string, Readonly<Record<string, number>>>> = {
  "cmolc/dm3": { "mmolc/dm3": 10, "meq/100cm3": 1 },
  "%": { "dag/kg": 1, "g/kg": 10 },
};

/** What a value written in `escrita` is divided by to be in `unidade`; absent when no exact conversion exists. */
export function divisorDaUnidade(escrita: string, unidade: string): number | undefined {
  const de = normalizarUnidade(escrita);
  const para = normalizarUnidade(unidade);
  return de === para ? 1 : DIVISORES[para]?.[de];
}

/** `n` divided by `divisor`, without the binary noise of the division (2,1 mmolc is 0,21 cmolc, not 0,21000000000000002). */
const dividir = (n: number, divisor: number) => (divisor === 1 ? n : Number((n / divisor).toPrecision(15)));

/** The reason a value in a unit without exact conversion is left out. */
export const motivoUnidade = (escrita: string, unidade: string) =>
  `a unidade "${escrita}" não é a do parâmetro (${unidade}) nem tem conversão exata para ela`;

/** A text with no digits that still says the value is below the laboratory's limit ("< LQ", "LD"). */
const SEM_NUMERO_ABAIXO = /^(?:(?:<|≤|&lt;).*|l\.?\s*[qd]\.?)$/i;

export const ABAIXO_DO_LIMITE = "abaixo do limite de detecção";

export type LeituraValor =
  | { valor: number; aviso?: string }
  | { valor?: undefined; motivo: string };

const ABAIXO = /^(<|≤|&lt;)\s*/;
const NUMERO_E_UNIDADE = /^([-+]?\s*[\d.,]+)\s*(.*)$/;

/**
 * A report value of a parameter stored in `unidade` (none for pH), the cell's own unit or else
 * `unidadeEscrita` (the unit its row states) converted into it when exactly possible; null for
 * a cell with nothing to read ("", "n.d.", "-"), which is simply absent.
 */
export function lerValorLaudo(valor: unknown, unidade: string | undefined, unidadeEscrita = ""): LeituraValor | null {
  let n: number;
  let escrita = unidadeEscrita;
  let abaixo = false;
  if (typeof valor === "number") {
    if (!Number.isFinite(valor)) return null;
    n = valor;
  } else {
    const texto = valor === null || valor === undefined ? "" : String(valor).trim().replace(/\u2212/g, "-");
    if (!/\d/.test(texto)) return SEM_NUMERO_ABAIXO.test(texto) ? { motivo: "abaixo do limite do laboratório, sem o valor do limite" } : null;
    const sinal = ABAIXO.exec(texto);
    abaixo = sinal !== null;
    const resto = sinal ? texto.slice(sinal[0].length) : texto;
    if (/\d\s*[eE]\s*[-+]?\d/.test(resto)) return { motivo: "notação científica não é aceita; escreva o número por extenso" };
    const partes = NUMERO_E_UNIDADE.exec(resto);
    // What follows the number is a unit only when it starts like one ("mg/dm³", "%"), not "–6" or "/2".
    const lido = partes && /^([a-zµ%]|$)/i.test(partes[2]) ? lerNumeroTolerante(partes[1].replace(/\s+/g, "")) : undefined;
    if (!partes || lido === undefined) return { motivo: "não é um número" };
    n = lido;
    if (partes[2] !== "") {
      if (unidade === undefined) return { motivo: `este parâmetro não tem unidade ("${partes[2]}")` };
      escrita = partes[2];
    }
  }
  if (unidade !== undefined && escrita !== "") {
    const divisor = divisorDaUnidade(escrita, unidade);
    if (divisor === undefined) return { motivo: motivoUnidade(escrita, unidade) };
    n = dividir(n, divisor);
  }
  if (n < 0) return { motivo: "teores negativos não são aceitos" };
  return abaixo ? { valor: n, aviso: ABAIXO_DO_LIMITE } : { valor: n };
}
