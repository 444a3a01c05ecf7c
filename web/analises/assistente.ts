// The new-analysis wizard's rules: steps and their gates, defaults, the recommended products and
// the save input.
import type { Geometria } from "../geo/tipos";
import { anexarExpressoesFormula } from "../solo/formula";
import { agruparAmostrasPorCamada, recomendarProduto } from "../solo/motor";
import type { Formula, Laudo, Produto } from "../solo/tipos";
import { textos } from "../app/textos/textos";
import type { Casamento } from "./casamento";
import { chavePareamento } from "./pareamento";

export const PASSOS = [
  { chave: "ctx", rotulo: textos.passoContexto },
  { chave: "laudo", rotulo: textos.passoLaudo },
  { chave: "pareamento", rotulo: textos.passoPareamento },
  { chave: "produtos", rotulo: textos.passoProdutos },
  { chave: "revisao", rotulo: textos.passoRevisao },
] as const;

export interface ContextoAnalise {
  producerId: string;
  farmId: string;
  fieldId: string;
  nome: string;
  safra: string;
  /** Expected yield in t/ha; null when not given. */
  produtividade: number | null;
}

export interface EstadoAssistente {
  ctx: ContextoAnalise;
  laudo: Laudo | null;
  geometria: Geometria | null;
  /** The field whose zone set `geometria` is; null while none is loaded. */
  geometriaDoTalhao: string | null;
  carregandoZonas: boolean;
  casamento: Casamento | null;
  produtos: Produto[];
  formulas: Formula[];
  selecionados: ReadonlySet<string>;
}

const dois = (n: number) => String(n).padStart(2, "0");

/** "Análise " and today's date as dd/mm/aaaa. */
export const nomePadrao = (hoje: Date): string =>
  `Análise ${dois(hoje.getDate())}/${dois(hoje.getMonth() + 1)}/${hoje.getFullYear()}`;

/** The current year, a slash and the last two digits of the next one. */
export const safraPadrao = (hoje: Date): string => `${hoje.getFullYear()}/${dois((hoje.getFullYear() + 1) % 100)}`;

/** The zones of the chosen field, once they are loaded for it. */
export function zonasDoTalhao(e: Pick<EstadoAssistente, "ctx" | "geometria" | "geometriaDoTalhao" | "carregandoZonas">) {
  if (e.carregandoZonas || !e.ctx.fieldId || e.geometriaDoTalhao !== e.ctx.fieldId) return [];
  return e.geometria?.zonas ?? [];
}

/** A pairing with the field, zones and report it was made for. */
export interface PareamentoFeito {
  casamento: Casamento;
  chave: string;
}

type BaseDoPareamento = Pick<EstadoAssistente, "ctx" | "geometria" | "geometriaDoTalhao" | "carregandoZonas" | "laudo">;

/** What the wizard's pairing must have been made for: the field, its zones and the report. */
export const chaveDoAssistente = (e: BaseDoPareamento): string =>
  JSON.stringify([e.geometriaDoTalhao, chavePareamento(zonasDoTalhao(e), e.laudo)]);

/** The pairing while it still holds: none once the field, its zones or the report changed. */
export const casamentoVigente = (feito: PareamentoFeito | null, chave: string): Casamento | null =>
  feito && feito.chave === chave ? feito.casamento : null;

/** Producer, farm and field chosen and a name given: enough for a draft. */
export const contextoCompleto = (ctx: ContextoAnalise): boolean =>
  !!ctx.producerId && !!ctx.farmId && !!ctx.fieldId && ctx.nome.trim() !== "";

export const podeSalvarRascunho = (ctx: ContextoAnalise): boolean => !!ctx.farmId && !!ctx.fieldId && ctx.nome.trim() !== "";

/** Whether the step's gate lets "Continuar" go on. */
export function podeContinuar(passo: number, e: EstadoAssistente): boolean {
  switch (passo) {
    case 0:
      return contextoCompleto(e.ctx) && zonasDoTalhao(e).length > 0;
    case 1:
      return e.laudo !== null;
    case 2:
      return (e.casamento?.pares.length ?? 0) > 0;
    case 3:
      return e.selecionados.size > 0;
    default:
      return false;
  }
}

/** Products the report asks for: a dose above zero for at least one sample; all without a report. */
export function produtosRecomendados(laudo: Laudo | null, produtos: readonly Produto[], formulas: readonly Formula[]): Set<string> {
  if (!laudo) return new Set(produtos.map((p) => p.id));
  const entradas = agruparAmostrasPorCamada(laudo.amostras).map((g) => g.entrada);
  return new Set(
    anexarExpressoesFormula(produtos, formulas)
      .filter((p) => entradas.some((entrada) => recomendarProduto(entrada, p).dose > 0))
      .map((p) => p.id),
  );
}

/** What the wizard has that leaving would lose. */
export const temTrabalho = (e: EstadoAssistente): boolean =>
  e.laudo !== null || e.geometria !== null || e.ctx.producerId !== "" || (e.casamento?.pares.length ?? 0) > 0;

export type StatusAnalise = "RASCUNHO" | "CONCLUIDA";

/** Input of `analyses.save`; `id` only when a saved draft is being continued. */
export function entradaSalvar(e: EstadoAssistente, status: StatusAnalise, id?: string) {
  const safra = e.ctx.safra.trim();
  const { produtividade } = e.ctx;
  return {
    ...(id ? { id } : {}),
    farmId: e.ctx.farmId,
    fieldId: e.ctx.fieldId,
    nome: e.ctx.nome.trim(),
    status,
    ...(safra ? { safra } : {}),
    laudo: e.laudo,
    // Only the zones of the chosen field.
    geometria: e.geometriaDoTalhao === e.ctx.fieldId ? e.geometria : null,
    config: {
      produtos: e.produtos.filter((p) => e.selecionados.has(p.id)),
      formulas: e.formulas,
      ...(produtividade !== null ? { produtividade } : {}),
    },
    casamento: e.casamento,
  };
}
