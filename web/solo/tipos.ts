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

/** Results of one sample layer; every value a finite number. */
export interface Parametros {
  phCaCl2?: number;
  phAgua?: number;
  pMehlich?: number;
  k?: number;
  ca?: number;
  mg?: number;
  al?: number;
  hAl?: number;
  sb?: number;
  t?: number;
  vPercent?: number;
  mPercent?: number;
  mo?: number;
  s?: number;
  b?: number;
  cu?: number;
  fe?: number;
  mn?: number;
  zn?: number;
  argilaPercent?: number;
  co?: number;
  extras?: Record<string, number>;
}

export type ChaveParametro = Exclude<keyof Parametros, "extras">;

export interface Profundidade {
  topoCm: number;
  baseCm: number;
}

/** One sample layer of a soil report. */
export interface Amostra {
  id: string;
  identificacao?: string;
  talhao?: string;
  numeroSafrar?: string;
  profundidade: Profundidade;
  parametros: Parametros;
  temCoordenadas: boolean;
}

export interface CabecalhoLaudo {
  proprietario?: string;
  propriedade?: string;
  municipio?: string;
}

export interface Laudo {
  cabecalho: CabecalhoLaudo;
  amostras: Amostra[];
}

/** Soil input of one sample: its two layers and the expected yield in t/ha. */
export interface Entrada {
  superficie?: Parametros;
  subsolo?: Parametros;
  produtividade?: number;
}

/** A product's dose for one sample or zone, with its calculation memory. */
export interface Recomendacao {
  produtoId: string;
  nome: string;
  unidade: string;
  dose: number;
  detalhamento: string;
  avisos: string[];
}
