// What the zone map draws: features of the zones, colour classes, styles, tooltips and numbers.
import type { PathOptions } from "leaflet";
import { areaGeometriaHa } from "../geo/area";
import { PALETA_DOSE_PADRAO, corDaClasse, criarClassesCor } from "../geo/cores";
import { lerNumero } from "../geo/numero";
import { pontoRotuloZona } from "../geo/rotulo";
import type { ClassesCor, Cor, GeometriaGeoJson, GeometriaZona, Zona } from "../geo/tipos";
import type { Rotulo } from "./camadaRotulos";
import { caixaDoRotulo, escalaMinimaParaCaber, escalaParaCaber } from "./espacoRotulo";
import { formatarNumero } from "../app/comum/formatos";

export interface PropriedadesMapa {
  [chave: string]: unknown;
  __zonaId: unknown;
  __nome: unknown;
}

export interface FeicaoMapa {
  type: "Feature";
  geometry: GeometriaZona;
  properties: PropriedadesMapa;
}

export interface ColecaoMapa {
  type: "FeatureCollection";
  features: FeicaoMapa[];
}

/** One feature per zone, in zone order, carrying the zone's id and name under internal keys. */
export function colecaoDasZonas(zonas: readonly Zona[] | undefined): ColecaoMapa {
  return {
    type: "FeatureCollection",
    features: (zonas ?? []).map((z) => ({
      type: "Feature",
      geometry: z.geometry,
      properties: { ...z.propriedades, __zonaId: z.id, __nome: z.nome || z.id },
    })),
  };
}

/** The dose classes of the zones over one property; null without zones or without a property. */
export function classesDaColoracao(zonas: readonly Zona[] | undefined, campo: string | undefined): ClassesCor | null {
  if (!zonas || campo === undefined) return null;
  const valores: number[] = [];
  for (const z of zonas) {
    const v = lerNumero(z.propriedades?.[campo]);
    if (v !== null) valores.push(v);
  }
  return criarClassesCor(valores, PALETA_DOSE_PADRAO);
}

export const corCss = (c: Cor) => `rgb(${c.r}, ${c.g}, ${c.b})`;

export const ESTILO_HOVER: PathOptions = { weight: 2.6, fillOpacity: 0.88 };

/** Outline and fill of one zone. */
export function estiloZona(
  props: PropriedadesMapa,
  classes: ClassesCor | null,
  campo: string | undefined,
  selecionadaId: string | undefined,
): PathOptions {
  const selecionada = selecionadaId !== undefined && String(props.__zonaId) === selecionadaId;
  const preenchimento =
    classes && campo !== undefined ? corCss(corDaClasse(classes, lerNumero(props[campo]))) : "#34d399";
  return {
    color: selecionada ? "#fde725" : "rgba(255,255,255,0.7)",
    weight: selecionada ? 3 : 1.2,
    opacity: 0.9,
    fillColor: preenchimento,
    fillOpacity: 0.72,
  };
}

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };
const escapar = (s: string) => s.replace(/[&<>"]/g, (c) => ESCAPES[c]);

const textoOu = (...valores: unknown[]): string | undefined => {
  for (const v of valores) if (v !== undefined && v !== null && v !== "") return String(v);
  return undefined;
};

/** Unit of a dose property: *Calcário (t/ha)* gives *t*; "kg" when the name carries none. */
export function unidadeDoCampo(campo: string): string {
  const grupo = /\(([^()]*)\)\s*$/.exec(campo);
  const unidade = grupo ? grupo[1].replace("/ha", "").trim() : "";
  return unidade === "" ? "kg" : unidade;
}

const ehArea = (g: GeometriaGeoJson | null | undefined): g is GeometriaZona =>
  !!g && (g.type === "Polygon" || g.type === "MultiPolygon");

function linha(rotulo: string, valor: string, cor: string): string {
  return (
    '<div style="display:flex;justify-content:space-between;gap:18px;padding:3px 0">' +
    `<span style="color:#6b7280">${escapar(rotulo)}</span><b style="color:${cor}">${valor}</b></div>`
  );
}

/** HTML of a zone's tooltip: its name, area and, when coloured, dose and total. */
export function tooltipZonaHtml(
  props: Record<string, unknown>,
  geometria: GeometriaGeoJson | null | undefined,
  campo?: string,
): string {
  const nome = textoOu(props.__nome, props.nome, props.name, props.__zonaId) ?? "Zona";
  const area = ehArea(geometria) ? areaGeometriaHa(geometria) : 0;
  const dose = campo !== undefined ? lerNumero(props[campo]) : null;
  const linhas = [linha("Área", `${formatarNumero(area)} ha`, "#1f2937")];
  if (dose !== null && campo !== undefined) {
    const unidade = escapar(unidadeDoCampo(campo));
    linhas.push(linha("Dose", `${formatarNumero(dose)} ${unidade}/ha`, "#15803d"));
    if (area > 0) linhas.push(linha("Total na zona", `${formatarNumero(dose * area)} ${unidade}`, "#15803d"));
  }
  return (
    '<div style="min-width:172px">' +
    '<div style="font-weight:700;font-size:13px;padding-bottom:5px;margin-bottom:3px;border-bottom:1px solid #f1f1f1">' +
    `${escapar(nome)}</div>${linhas.join("")}</div>`
  );
}

const NUMERO_NO_NOME = /^(?:(?:zonas?|glebas?|talh[ãa]o)\s*)?0*(\d{1,4})$/iu;
const NUMERO_NO_ID = /^zona-0*(\d{1,4})$/i;

/** The number written in the middle of a zone, or null for no label. */
export function numeroRotuloZona(props: Record<string, unknown>): number | null {
  const doAtributo = lerNumero(props.numero);
  if (doAtributo !== null) return doAtributo;
  const nome = (textoOu(props.__nome, props.nome, props.name) ?? "").trim();
  const peloNome = NUMERO_NO_NOME.exec(nome);
  if (peloNome) return Number(peloNome[1]);
  const pelaId = NUMERO_NO_ID.exec(textoOu(props.__zonaId, props.id) ?? "");
  return pelaId ? Number(pelaId[1]) : null;
}

const pontosCalculados = new WeakMap<object, number[]>();

/** The label point of a geometry, computed once per geometry object (redraws after dose edits reuse it). */
function pontoDoRotulo(geometria: GeometriaZona): number[] {
  let p = pontosCalculados.get(geometria);
  if (!p) {
    p = pontoRotuloZona(geometria);
    pontosCalculados.set(geometria, p);
  }
  return p;
}

/** How high a zone map's number sits on its point: centred. */
export const ELEVACAO_ROTULO = 0.5;

const escalasCalculadas = new WeakMap<object, { texto: string; escala: number }>();

/** The smallest map scale at which the number fits in the zone, kept per geometry object like its point. */
function escalaDoRotulo(geometria: GeometriaZona, texto: string): number {
  const guardada = escalasCalculadas.get(geometria);
  if (guardada?.texto === texto) return guardada.escala;
  const escala = escalaParaCaber(geometria, pontoDoRotulo(geometria), caixaDoRotulo(texto, ELEVACAO_ROTULO));
  escalasCalculadas.set(geometria, { texto, escala });
  return escala;
}

type Limites = [number, number, number, number];

/** Widens [west, south, east, north] to the finite positions nested in the arrays of `pilha` (which it empties). */
function estenderLimites(limites: Limites, pilha: unknown[]): void {
  while (pilha.length > 0) {
    const v = pilha.pop();
    if (!Array.isArray(v)) continue;
    if (typeof v[0] === "number" && typeof v[1] === "number") {
      if (!Number.isFinite(v[0]) || !Number.isFinite(v[1])) continue;
      if (v[0] < limites[0]) limites[0] = v[0];
      if (v[0] > limites[2]) limites[2] = v[0];
      if (v[1] < limites[1]) limites[1] = v[1];
      if (v[1] > limites[3]) limites[3] = v[1];
    } else for (const item of v) pilha.push(item);
  }
}

const semLimites = (): Limites => [Infinity, Infinity, -Infinity, -Infinity];
const comPosicoes = (l: Limites): Limites | null => (l[0] <= l[2] && l[1] <= l[3] ? l : null);

/** [west, south, east, north] of every position of the features; null when there is none. */
export function limitesDaColecao(colecao: ColecaoMapa): Limites | null {
  const limites = semLimites();
  estenderLimites(limites, colecao.features.map((f) => f.geometry?.coordinates));
  return comPosicoes(limites);
}

/** The zone numbers to write on the map, each searching its point only when asked. */
export function rotulosDasZonas(colecao: ColecaoMapa): Rotulo[] {
  const rotulos: Rotulo[] = [];
  for (const f of colecao.features) {
    if (!ehArea(f.geometry)) continue;
    const numero = numeroRotuloZona(f.properties);
    if (numero === null) continue;
    const limites = semLimites();
    estenderLimites(limites, [f.geometry.coordinates]);
    if (!comPosicoes(limites)) continue;
    const geometria = f.geometry;
    const texto = String(numero);
    rotulos.push({
      texto,
      limites,
      escalaMinima: escalaMinimaParaCaber(limites, caixaDoRotulo(texto, ELEVACAO_ROTULO)),
      lugar: () => {
        const [lon, lat] = pontoDoRotulo(geometria);
        const noMapa = Number.isFinite(lat) && Number.isFinite(lon);
        return { lat, lon, escala: noMapa ? escalaDoRotulo(geometria, texto) : Infinity };
      },
    });
  }
  return rotulos;
}

/** Extent to fit and its identity (ids in order and extent), so a dose or name edit does not refit. */
export function enquadramento(colecao: ColecaoMapa): { chave: string; limites: Limites | null } {
  const limites = limitesDaColecao(colecao);
  const ids = colecao.features.map((f) => String(f.properties.__zonaId)).join("\u0001");
  return { chave: `${ids}|${limites ? limites.map((x) => x.toFixed(7)).join(",") : ""}`, limites };
}
