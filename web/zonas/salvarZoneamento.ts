// Saving the editor's zones: checks, numbering, the zone set, then the field's outline.
import { kinks } from "@turf/turf";
import type { Feature, MultiPolygon, Polygon } from "geojson";
import type { ZoneamentoOrigem } from "../api/modelo";
import { areaGeometriaHa } from "../geo/area";
import type { GeometriaZona } from "../geo/tipos";
import { mensagemDeErro } from "../app/comum/erros";
import { unirPoligonosForaDaPagina } from "./uniaoForaDaPagina";

export type FeicaoZona = Feature<Polygon | MultiPolygon, Record<string, unknown>>;

export interface ColecaoZonas {
  type: "FeatureCollection";
  features: FeicaoZona[];
}

/** The service calls of a save, so the sequence can be driven by a script. */
export interface ServicoZoneamento {
  listar(fieldId: string): Promise<{ id: string }[]>;
  criar(r: { fieldId: string; nome: string; origem: ZoneamentoOrigem; geojson: ColecaoZonas; nZonas: number; areaHa: number }): Promise<unknown>;
  atualizar(r: { id: string; nome: string; origem: ZoneamentoOrigem; geojson: ColecaoZonas; nZonas: number; areaHa: number }): Promise<unknown>;
  atualizarTalhao(r: { id: string; geojson: GeometriaZona; areaHa: number }): Promise<unknown>;
}

/**
 * Which zone set a save writes: a new one, an existing one, or one that an earlier attempt
 * created but could not identify yet (it is the one missing from the ids listed before).
 */
export type ConjuntoAlvo = { tipo: "novo" } | { tipo: "existente"; id: string } | { tipo: "criado"; idsAntes: string[] };

export interface PedidoSalvar {
  feicoes: FeicaoZona[];
  fieldId: string | null;
  conjunto: ConjuntoAlvo;
  nome: string;
  nomeTalhao: string;
  origem: ZoneamentoOrigem;
}

export interface ResultadoSalvar {
  /** The zone set the editor works on from now on. */
  conjunto: ConjuntoAlvo;
  /** pt-BR message of what failed; null when everything was written. */
  erro: string | null;
}

export const MENSAGEM_SEM_ZONAS = "Desenhe ou gere ao menos uma zona.";
export const MENSAGEM_SEM_TALHAO = "Talhão não identificado.";
export const mensagemCruzada = (n: number) =>
  `A zona ${n} tem o contorno cruzado sobre si mesmo. Ajuste os vértices antes de salvar.`;
export const mensagemVazia = (n: number) => `A zona ${n} não tem área. Apague-a ou desenhe de novo antes de salvar.`;
export const mensagemContornoNaoAtualizado = (motivo: string) =>
  `Zoneamento salvo, mas o contorno do talhão não foi atualizado: ${motivo} Salve de novo para tentar outra vez.`;

/** Zones renumbered from 1 in map order: id "zona-n", name "Zona n", property numero n. */
export function numerarZonas(feicoes: readonly FeicaoZona[]): FeicaoZona[] {
  return feicoes.map((f, i) => ({
    ...f,
    properties: { ...f.properties, id: `zona-${i + 1}`, nome: `Zona ${i + 1}`, numero: i + 1 },
  }));
}

// Below a square metre a zone is a slip of the pointer, not an area.
const MENOR_AREA_HA = 1e-4;

/** Why a zone cannot be saved: an outline that crosses itself, or no area; null when it can. */
export function recusaDaZona(f: FeicaoZona, n: number): string | null {
  try {
    if (kinks(f as Feature<Polygon>).features.length > 0) return mensagemCruzada(n);
  } catch {
    return mensagemVazia(n);
  }
  return areaGeometriaHa(f.geometry as GeometriaZona) >= MENOR_AREA_HA ? null : mensagemVazia(n);
}

/** The zones' areas, summed. */
const somaDasAreas = (feicoes: readonly FeicaoZona[]) => feicoes.reduce((s, f) => s + areaGeometriaHa(f.geometry as GeometriaZona), 0);

/**
 * Saves the zones: refusals before anything is written, then the zone set (created once; a later
 * attempt updates the set it created), then the union of the zones as the field's outline with
 * the union's geodesic area. A failure after the set was saved is reported and can be retried.
 */
export async function salvarZoneamento(p: PedidoSalvar, servico: ServicoZoneamento): Promise<ResultadoSalvar> {
  let alvo = p.conjunto;
  const falha = (erro: string): ResultadoSalvar => ({ conjunto: alvo, erro });
  if (p.feicoes.length === 0) return falha(MENSAGEM_SEM_ZONAS);
  const fieldId = p.fieldId;
  if (!fieldId) return falha(MENSAGEM_SEM_TALHAO);
  for (let i = 0; i < p.feicoes.length; i++) {
    const recusa = recusaDaZona(p.feicoes[i], i + 1);
    if (recusa) return falha(recusa);
  }
  const zonas = numerarZonas(p.feicoes);
  const conjunto = {
    nome: p.nome.trim() || p.nomeTalhao || "Zonas",
    origem: p.origem,
    geojson: { type: "FeatureCollection" as const, features: zonas },
    nZonas: zonas.length,
    areaHa: somaDasAreas(zonas),
  };
  const novoEntre = async (idsAntes: string[]) => (await servico.listar(fieldId)).find((z) => !idsAntes.includes(z.id))?.id;
  try {
    if (alvo.tipo === "criado") {
      const id = await novoEntre(alvo.idsAntes);
      alvo = id ? { tipo: "existente", id } : { tipo: "novo" };
    }
    if (alvo.tipo === "existente") await servico.atualizar({ id: alvo.id, ...conjunto });
    else {
      const idsAntes = (await servico.listar(fieldId)).map((z) => z.id);
      await servico.criar({ fieldId, ...conjunto });
      alvo = { tipo: "criado", idsAntes };
      const id = await novoEntre(idsAntes);
      if (id) alvo = { tipo: "existente", id };
    }
  } catch (erro) {
    return falha(mensagemDeErro(erro));
  }
  let contorno;
  try {
    contorno = await unirPoligonosForaDaPagina(zonas);
  } catch (erro) {
    return falha(mensagemDeErro(erro));
  }
  if (contorno) {
    const geometria = contorno.geometry as GeometriaZona;
    try {
      await servico.atualizarTalhao({ id: fieldId, geojson: geometria, areaHa: areaGeometriaHa(geometria) });
    } catch (erro) {
      return falha(mensagemContornoNaoAtualizado(mensagemDeErro(erro)));
    }
  }
  return { conjunto: alvo, erro: null };
}
