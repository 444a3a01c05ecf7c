// Records of soil reports, products and recommendations.

export type TipoFormula =
  | "calcario_saturacao"
  | "gesso_subsolo"
  | "reposicao_k"
  | "nivel_critico"
  | "limiar_boro"
  | "manutencao"
  | "dose_fixa"
  | "personalizada";

/** One entry of the organisation's product catalogue or of an analysis's product list. */
export interface Produto {
  id: string;
  nome: string;
  unidade: string;
  tipoFormula: TipoFormula;
  params: Record<string, number>;
  formulaId?: string;
  expressao?: string;
}

/** A custom dose rule written in the formula language. */
export interface Formula {
  id: string;
  nome: string;
  expressao: string;
}

/** One soil-interpretation band; `ate` null marks the open band above all bounds. */
export interface FaixaInterpretacao {
  ate: number | null;
  classe: string;
  cor: string;
}

export type FaixasPorParametro = Record<string, FaixaInterpretacao[]>;

/** The organisation's configuration document; any key may be absent when stored. */
export interface OrgConfig {
  produtos?: Produto[];
  formulas?: Formula[];
  faixas?: FaixasPorParametro;
}
