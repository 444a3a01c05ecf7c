import type { Formula, Produto } from "../solo/tipos";

export type { AnaliseDetalhe as Analise } from "../api/tipos";

/** Per zone id, per product id: the dose typed by the user, in the product's unit. */
export type Overrides = Record<string, Record<string, number>>;

/** An analysis's own configuration, independent of later changes to the catalogue. */
export interface AnaliseConfig {
  produtos: Produto[];
  formulas: Formula[];
  overrides?: Overrides;
  produtividade?: number;
  produtividadePorZona?: Record<string, number>;
}
