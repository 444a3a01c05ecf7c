import { produtosPadrao } from "./catalogo";
import { faixasPadrao } from "./faixas";
import type { Formula, FaixasPorParametro, OrgConfig, Produto } from "./tipos";

export interface OrgConfigCompleta {
  produtos: Produto[];
  formulas: Formula[];
  faixas: FaixasPorParametro;
}

/** A stored configuration with every key filled: missing keys take fresh copies of the defaults. */
export function completarConfigConta(config: OrgConfig | null | undefined): OrgConfigCompleta {
  return {
    produtos: Array.isArray(config?.produtos) ? config.produtos : produtosPadrao(),
    formulas: Array.isArray(config?.formulas) ? config.formulas : [],
    faixas: config?.faixas && typeof config.faixas === "object" ? config.faixas : faixasPadrao(),
  };
}

/** The whole document to store: the current one with the given keys laid over it. */
export function sobreporConfigConta(atual: OrgConfigCompleta, parcial: OrgConfig): OrgConfigCompleta {
  return {
    produtos: parcial.produtos ?? atual.produtos,
    formulas: parcial.formulas ?? atual.formulas,
    faixas: parcial.faixas ?? atual.faixas,
  };
}
