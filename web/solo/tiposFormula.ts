import { congelar } from "./congelar";
import type { TipoFormula } from "./tipos";

export interface ParametroFormula {
  chave: string;
  rotulo: string;
  ajuda: string;
  padrao: number;
}

export interface DefinicaoTipoFormula {
  rotulo: string;
  parametros: ParametroFormula[];
}

const p = (chave: string, rotulo: string, padrao: number, ajuda: string): ParametroFormula => ({
  chave,
  rotulo,
  ajuda,
  padrao,
});

/** Label and parameters of each dose rule; `padrao` is used only when a key is absent. */
export const TIPOS_FORMULA: Readonly<Record<TipoFormula, DefinicaoTipoFormula>> = congelar({
  calcario_saturacao: {
    rotulo: "Calcário (saturação por bases)",
    parametros: [
      p("v2", "V2 alvo (%)", 60, "Saturação por bases que você quer atingir (ex.: 60% para grãos)."),
      p(
        "prnt",
        "PRNT (%)",
        100,
        "Qualidade do calcário escolhido: quanto MENOR o PRNT, MAIS produto é preciso. Veja na nota/laudo do calcário (típico 80–95%).",
      ),
      p("doseMax", "Dose máx. (kg/ha)", 5000, "Teto de segurança: a dose recomendada nunca passa disso."),
    ],
  },
  gesso_subsolo: {
    rotulo: "Gesso (subsolo / argila)",
    parametros: [
      p("limiteM", "Limite m% (subsolo)", 20, "Indica gesso quando a saturação por alumínio (m%) do subsolo passa deste valor."),
      p("limiteCa", "Limite Ca (cmolc)", 0.5, "Indica gesso quando o cálcio do subsolo fica abaixo deste valor."),
      p(
        "fatorArgila",
        "kg/ha por % argila",
        50,
        "Dose de gesso por ponto percentual de argila; a recomendação da Embrapa Cerrados (Sousa & Lobato) usa cerca de 50 kg/ha por % de argila.",
      ),
      p("doseFixa", "Dose fixa (kg/ha)", 0, "Dose usada quando o laudo não traz o teor de argila."),
    ],
  },
  reposicao_k: {
    rotulo: "Reposição de potássio (K)",
    parametros: [
      p("kAlvo", "K alvo (cmolc)", 0.15, "Nível de potássio que você quer atingir no solo."),
      p("fator", "kg K2O por cmolc", 470, "Quanto de K2O repõe cada cmolc de K que falta para o alvo."),
      p("teor", "Teor de K2O do produto", 0.6, "Concentração de K2O do produto (ex.: KCl ≈ 60%)."),
    ],
  },
  nivel_critico: {
    rotulo: "Nível crítico (dose base)",
    parametros: [
      p("pCritico", "P crítico (mg/dm³)", 15, "Abaixo deste P (Mehlich), aplica a dose base."),
      p("doseBase", "Dose base (kg/ha)", 150, "Dose aplicada quando o P está abaixo do crítico."),
    ],
  },
  limiar_boro: {
    rotulo: "Boro por limiar",
    parametros: [
      p("critico", "B crítico (mg/dm³)", 0.2, "Abaixo deste boro, aplica a dose."),
      p("dose", "Dose (kg/ha)", 10, "Dose de boro aplicada quando o teor está baixo."),
    ],
  },
  manutencao: {
    rotulo: "Manutenção por produtividade",
    parametros: [
      p(
        "exportacao",
        "Exportação (kg/t)",
        0,
        "Quanto do nutriente a colheita exporta por tonelada de produtividade (ex.: ~20 kg K2O/t ou ~15 kg P2O5/t na soja).",
      ),
      p("teor", "Teor no produto (%)", 100, "Concentração do nutriente no adubo (ex.: KCl 60% K2O; MAP 52% P2O5)."),
    ],
  },
  dose_fixa: {
    rotulo: "Dose fixa",
    parametros: [p("dose", "Dose (kg/ha)", 0, "Mesma dose em todas as zonas (não depende do laudo).")],
  },
  personalizada: { rotulo: "Fórmula personalizada", parametros: [] },
});

export const ORDEM_TIPOS_FORMULA = Object.keys(TIPOS_FORMULA) as TipoFormula[];

export function ehTipoFormula(valor: unknown): valor is TipoFormula {
  return typeof valor === "string" && Object.prototype.hasOwnProperty.call(TIPOS_FORMULA, valor);
}

/** Kilograms per unit of dose; L/ha has no factor. */
export const FATORES_UNIDADE: Readonly<Record<string, number>> = congelar({ "kg/ha": 1, "t/ha": 1000, "g/ha": 0.001 });
