// Preview of a custom formula while it is typed: the engine's own result on an example sample.
import { formatarNumero } from "../app/comum/formatos";
import { recomendarPersonalizada, VARIAVEIS_FORMULA, variaveisDaEntrada } from "./formula";
import type { Entrada } from "./tipos";

/** A typical cerrado sample with every variable of the language bound. */
export const LAUDO_EXEMPLO: Readonly<Entrada> = Object.freeze({
  superficie: {
    vPercent: 45,
    t: 8.2,
    phCaCl2: 5.1,
    pMehlich: 9,
    k: 0.12,
    ca: 2.3,
    mg: 0.8,
    al: 0.2,
    hAl: 4.5,
    mo: 2.6,
    s: 7,
    b: 0.3,
    cu: 0.9,
    fe: 32,
    mn: 6,
    zn: 1.4,
    sb: 3.2,
    mPercent: 6,
    argilaPercent: 42,
  },
  produtividade: 4,
});

const VALORES_EXEMPLO = variaveisDaEntrada(LAUDO_EXEMPLO);

/** The offered variables with their example values, as the preview names them ("V 45 · T 8,2 · …"). */
export const VALORES_LAUDO_EXEMPLO = VARIAVEIS_FORMULA.map((v) => `${v.nome} ${formatarNumero(VALORES_EXEMPLO[v.nome])}`).join(" · ");

export interface PreviaFormula {
  dose: number;
  /** The engine's warnings: the language's pt-BR message for an expression that does not parse or evaluate. */
  avisos: string[];
}

/** The dose and warnings an analysis would give this expression on the example sample; null for an empty text. */
export function previaFormula(expressao: string): PreviaFormula | null {
  if (expressao.trim() === "") return null;
  const r = recomendarPersonalizada(LAUDO_EXEMPLO, { id: "previa", nome: "", unidade: "kg/ha", tipoFormula: "personalizada", params: {}, expressao });
  return { dose: r.dose, avisos: r.avisos };
}
