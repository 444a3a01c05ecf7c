import { areaZonaHa } from "../geo/area";
import type { Zona } from "../geo/tipos";
import { anexarExpressoesFormula, recomendarPersonalizada } from "./formula";
import { valorSolo } from "./numeros";
import { aplicarRegra } from "./regras";
import { FATORES_UNIDADE, ehTipoFormula } from "./tiposFormula";
import type { Amostra, ChaveParametro, Entrada, Formula, Laudo, Produto, Recomendacao } from "./tipos";

export interface AmostraAgrupada {
  id: string;
  talhao?: string;
  entrada: Entrada;
}

export interface RecomendacaoAmostra {
  id: string;
  talhao?: string;
  recomendacoes: Recomendacao[];
}

export interface RecomendacaoZona {
  zonaId: string;
  identificacao: string;
  recomendacoes: Recomendacao[];
}

/** The part of a sample-to-zone pairing the engine reads. */
export interface ParesCasamento {
  pares: readonly { zonaId: string; identificacao: string }[];
}

export interface OpcoesRecomendacao {
  produtividade?: number;
  produtividadePorZona?: Record<string, number>;
}

/** Per zone id, per product id: a dose that replaces the computed one. */
export type OverridesZona = Record<string, Record<string, number>>;

export interface ConfigAnaliseNormalizada {
  produtos: Produto[];
  overrides: OverridesZona;
  formulas: Formula[];
  produtividade?: number;
  produtividadePorZona?: Record<string, number>;
}

export interface InsumoResumo {
  produtoId: string;
  nome: string;
  unidade: string;
  totalNaArea: number;
  mediaHa: number;
}

export interface ResumoAnalise {
  areaHa: number;
  nZonas: number;
  nAmostras: number;
  laudo: Partial<Record<ChaveParametro, number>>;
  insumos: InsumoResumo[];
}

export const PARAMETROS_RESUMO: readonly ChaveParametro[] = [
  "phCaCl2", "pMehlich", "k", "ca", "mg", "vPercent", "mPercent", "b", "argilaPercent",
];

const AVISO_LITROS = "Unidade L/ha precisa de dose fixa (ou densidade). Mostrando o valor em kg/ha.";
const AVISO_NAO_FINITA = "Dose não pôde ser calculada com estes parâmetros (resultado não numérico) — verifique o produto.";

const proprio = (objeto: object | undefined, chave: string) =>
  objeto !== undefined && objeto !== null && Object.prototype.hasOwnProperty.call(objeto, chave);

/** Dose of one product for one sample, with its calculation memory and warnings. */
export function recomendarProduto(entrada: Entrada, produto: Produto): Recomendacao {
  const base = { produtoId: produto.id, nome: produto.nome, unidade: produto.unidade };
  const tipo: unknown = produto.tipoFormula;
  let resultado: Recomendacao;
  if (!ehTipoFormula(tipo)) {
    const nome = String(tipo);
    return {
      ...base,
      dose: 0,
      detalhamento: `Tipo de fórmula desconhecido: ${nome}.`,
      avisos: [`Tipo de fórmula desconhecido (${nome}) — dose não calculada.`],
    };
  } else if (tipo === "personalizada") {
    resultado = recomendarPersonalizada(entrada, produto);
  } else {
    const regra = aplicarRegra(tipo, entrada, produto);
    let dose = regra.dose;
    // Each rule's warnings are a list of its own.
    const avisos = regra.avisos;
    if (tipo !== "dose_fixa") {
      if (proprio(FATORES_UNIDADE, produto.unidade)) dose /= FATORES_UNIDADE[produto.unidade];
      else avisos.push(AVISO_LITROS);
    }
    resultado = { ...base, dose, detalhamento: regra.detalhamento, avisos };
  }
  if (!Number.isFinite(resultado.dose)) {
    resultado = { ...resultado, dose: 0, avisos: [...resultado.avisos, AVISO_NAO_FINITA] };
  }
  return resultado;
}

export function recomendarTodos(entrada: Entrada, produtos: readonly Produto[]): Recomendacao[] {
  return produtos.map((produto) => recomendarProduto(entrada, produto));
}

export function ehSuperficie(amostra: Pick<Amostra, "profundidade">): boolean {
  return amostra.profundidade.baseCm <= 20;
}

/** Joins the surface and subsoil layers of each sample id, in first-occurrence order. */
export function agruparAmostrasPorCamada(amostras: readonly Amostra[]): AmostraAgrupada[] {
  const grupos = new Map<string, AmostraAgrupada>();
  for (const amostra of amostras) {
    let grupo = grupos.get(amostra.id);
    if (!grupo) {
      grupo = { id: amostra.id, ...(amostra.talhao !== undefined ? { talhao: amostra.talhao } : {}), entrada: {} };
      grupos.set(amostra.id, grupo);
    }
    if (ehSuperficie(amostra)) grupo.entrada.superficie = amostra.parametros;
    else grupo.entrada.subsolo = amostra.parametros;
  }
  return [...grupos.values()];
}

const comProdutividade = (entrada: Entrada, produtividade: number | undefined): Entrada =>
  produtividade === undefined ? entrada : { ...entrada, produtividade };

export function recomendarPorAmostra(
  laudo: Laudo,
  produtos: readonly Produto[],
  opcoes: Pick<OpcoesRecomendacao, "produtividade"> = {},
): RecomendacaoAmostra[] {
  return agruparAmostrasPorCamada(laudo.amostras).map((grupo) => ({
    id: grupo.id,
    ...(grupo.talhao !== undefined ? { talhao: grupo.talhao } : {}),
    recomendacoes: recomendarTodos(comProdutividade(grupo.entrada, opcoes.produtividade), produtos),
  }));
}

/** Each sample's layers by sample id. */
export const entradasDoLaudo = (laudo: Laudo): Map<string, Entrada> =>
  new Map(agruparAmostrasPorCamada(laudo.amostras).map((g) => [g.id, g.entrada]));

/** Doses per zone through the pairing; a later pair of the same zone replaces the earlier. */
export function recomendarPorZona(
  laudo: Laudo,
  casamento: ParesCasamento,
  produtos: readonly Produto[],
  opcoes: OpcoesRecomendacao = {},
): Record<string, RecomendacaoZona> {
  return recomendarPorEntradas(entradasDoLaudo(laudo), casamento, produtos, opcoes);
}

/** The same, from the samples' layers by sample id (`entradasDoLaudo`). */
export function recomendarPorEntradas(
  entradas: ReadonlyMap<string, Entrada>,
  casamento: ParesCasamento,
  produtos: readonly Produto[],
  opcoes: OpcoesRecomendacao = {},
): Record<string, RecomendacaoZona> {
  const porZona = new Map<string, RecomendacaoZona>();
  for (const par of casamento.pares) {
    const entrada = entradas.get(par.identificacao);
    if (!entrada) continue;
    const daZona = proprio(opcoes.produtividadePorZona, par.zonaId)
      ? opcoes.produtividadePorZona?.[par.zonaId]
      : undefined;
    const produtividade = daZona ?? opcoes.produtividade;
    porZona.set(par.zonaId, {
      zonaId: par.zonaId,
      identificacao: par.identificacao,
      recomendacoes: recomendarTodos(comProdutividade(entrada, produtividade), produtos),
    });
  }
  // Own properties whatever the zone id, "__proto__" included.
  return Object.fromEntries(porZona);
}

const ehObjeto = (valor: unknown): valor is Record<string, unknown> =>
  typeof valor === "object" && valor !== null && !Array.isArray(valor);

/** Reads a saved analysis configuration, including the old bare product list. */
export function normalizarConfigAnalise(config: unknown): ConfigAnaliseNormalizada {
  if (Array.isArray(config)) return { produtos: config as Produto[], overrides: {}, formulas: [] };
  if (!ehObjeto(config)) return { produtos: [], overrides: {}, formulas: [] };
  const normal: ConfigAnaliseNormalizada = {
    produtos: Array.isArray(config.produtos) ? (config.produtos as Produto[]) : [],
    overrides: ehObjeto(config.overrides) ? (config.overrides as OverridesZona) : {},
    formulas: Array.isArray(config.formulas) ? (config.formulas as Formula[]) : [],
  };
  if (config.produtividade !== undefined && config.produtividade !== null) {
    normal.produtividade = config.produtividade as number;
  }
  if (ehObjeto(config.produtividadePorZona)) {
    normal.produtividadePorZona = config.produtividadePorZona as Record<string, number>;
  }
  return normal;
}

export interface DocumentosAnalise {
  config?: unknown;
  geometria?: { zonas?: readonly Zona[] } | null;
  laudo?: Laudo | null;
  casamento?: ParesCasamento | null;
}

/** Area, counts, mean soil values and product totals of a saved analysis. */
export function resumoAnalise(analise: DocumentosAnalise): ResumoAnalise {
  const config = normalizarConfigAnalise(analise.config);
  const zonas = analise.geometria?.zonas ?? [];
  const areas = zonas.map((zona) => areaZonaHa(zona));
  const areaHa = areas.reduce((soma, a) => soma + a, 0);
  const produtos = anexarExpressoesFormula(config.produtos, config.formulas);
  const laudo = analise.laudo ?? undefined;
  const porZona =
    laudo && analise.casamento
      ? recomendarPorZona(laudo, analise.casamento, produtos, {
          produtividade: config.produtividade,
          produtividadePorZona: config.produtividadePorZona,
        })
      : {};

  const totais = new Map<string, InsumoResumo>();
  zonas.forEach((zona, i) => {
    if (!proprio(porZona, zona.id)) return;
    const sobrescritos = proprio(config.overrides, zona.id) ? config.overrides[zona.id] : undefined;
    for (const rec of porZona[zona.id].recomendacoes) {
      const override = proprio(sobrescritos, rec.produtoId) ? sobrescritos?.[rec.produtoId] : undefined;
      const dose = valorSolo(override) ? override : rec.dose;
      let insumo = totais.get(rec.produtoId);
      if (!insumo) {
        insumo = { produtoId: rec.produtoId, nome: rec.nome, unidade: rec.unidade, totalNaArea: 0, mediaHa: 0 };
        totais.set(rec.produtoId, insumo);
      }
      insumo.totalNaArea += dose * areas[i];
    }
  });
  const insumos = [...totais.values()].map((insumo) => ({
    ...insumo,
    mediaHa: areaHa > 0 ? insumo.totalNaArea / areaHa : 0,
  }));

  const grupos = laudo ? agruparAmostrasPorCamada(laudo.amostras) : [];
  const somas = new Map<ChaveParametro, { soma: number; n: number }>();
  for (const grupo of grupos) {
    for (const chave of PARAMETROS_RESUMO) {
      const valor = grupo.entrada.superficie?.[chave];
      if (!valorSolo(valor)) continue;
      const acumulado = somas.get(chave) ?? { soma: 0, n: 0 };
      acumulado.soma += valor;
      acumulado.n += 1;
      somas.set(chave, acumulado);
    }
  }
  const medias: Partial<Record<ChaveParametro, number>> = {};
  for (const [chave, { soma, n }] of somas) medias[chave] = soma / n;

  return { areaHa, nZonas: zonas.length, nAmostras: grupos.length, laudo: medias, insumos };
}
