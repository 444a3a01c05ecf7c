// Zone geometry a file must hold before it is saved: closed rings of at least three vertices,
// outlines that do not cross themselves, holes inside their outline, parts that do not overlap,
// and some area. An unclosed ring is closed, with a warning.
import { areaGeometriaHa } from "./area";
import { dentroDoAnel } from "./ponto";
import type { Anel, Aviso, GeometriaZona, Zona } from "./tipos";
import { Falha } from "../app/comum/falha";

// Below a square metre a zone is no area.
const MENOR_AREA_HA = 1e-4;

const nomeDa = (z: Zona) => z.nome ?? z.id;

export const mensagemZonaCruzada = (nome: string) =>
  `A zona "${nome}" tem o contorno cruzado sobre si mesmo; corrija-a no arquivo antes de importar.`;
export const mensagemZonaSemArea = (nome: string) =>
  `A zona "${nome}" não tem área; corrija-a ou retire-a do arquivo antes de importar.`;
export const mensagemZonaAnelVazio = (nome: string) =>
  `A zona "${nome}" tem um contorno vazio ou com menos de três vértices; corrija-a no arquivo antes de importar.`;
export const mensagemZonaFuroFora = (nome: string) =>
  `A zona "${nome}" tem um furo fora do seu contorno ou dentro de outro furo; corrija-a no arquivo antes de importar.`;
export const mensagemZonaSemPosicao = (nome: string) =>
  `A zona "${nome}" tem coordenadas ausentes ou inválidas (não numéricas ou infinitas); corrija-a no arquivo antes de importar.`;
export const mensagemZonaPartesSobrepostas = (nome: string) =>
  `A zona "${nome}" tem partes que se sobrepõem ou que dividem um trecho de contorno; corrija-a no arquivo antes de importar.`;
const mensagemOutras = (n: number) => (n === 1 ? " Outra zona também tem geometria inválida." : ` Outras ${n} zonas também têm geometria inválida.`);

const avisoAnelFechado = (nome: string): Aviso => ({
  tipo: "zona_reparada",
  mensagem: `A zona "${nome}" tinha um contorno aberto; ele foi fechado ligando o último vértice ao primeiro.`,
});

const poligonosDe = (g: GeometriaZona): Anel[][] => (g.type === "Polygon" ? [g.coordinates] : g.coordinates);

const mesmaPosicao = (a: number[], b: number[]) => a[0] === b[0] && a[1] === b[1];

/** Whether a ring has at least three distinct vertices. */
function temTresVertices(anel: Anel): boolean {
  const distintos: number[][] = [];
  for (const p of anel) {
    if (!distintos.some((d) => mesmaPosicao(d, p))) distintos.push(p);
    if (distintos.length >= 3) return true;
  }
  return false;
}

const orientacao = (a: number[], b: number[], c: number[]) => Math.sign((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));

/** Whether two collinear segments share more than a point. */
function sobrepostos(a: number[], b: number[], c: number[], d: number[]): boolean {
  const eixo = Math.abs(b[0] - a[0]) >= Math.abs(b[1] - a[1]) ? 0 : 1;
  const [a0, a1] = [Math.min(a[eixo], b[eixo]), Math.max(a[eixo], b[eixo])];
  const [c0, c1] = [Math.min(c[eixo], d[eixo]), Math.max(c[eixo], d[eixo])];
  return Math.min(a1, c1) - Math.max(a0, c0) > 0;
}

const colinearesSobrepostos = (a: number[], b: number[], c: number[], d: number[]) =>
  orientacao(a, b, c) === 0 && orientacao(a, b, d) === 0 && sobrepostos(a, b, c, d);

/** Crossing in the interior of both segments, or collinear overlap; touching at a point is not crossing. */
function cruzam(a: number[], b: number[], c: number[], d: number[]): boolean {
  if (orientacao(a, b, c) * orientacao(a, b, d) < 0 && orientacao(c, d, a) * orientacao(c, d, b) < 0) return true;
  return colinearesSobrepostos(a, b, c, d);
}

/**
 * Whether the rings of one polygon cross themselves or each other: a sweep along the axis over
 * which the sides spread less (a ring of long parallel sides is no slower than another), the sides
 * held as numbers rather than an object each.
 */
function cruzaSeusAneis(aneis: Anel[]): boolean {
  // Side k runs from aneis[anelDe[k]][verticeDe[k]] to the next vertex.
  const anelDe: number[] = [];
  const verticeDe: number[] = [];
  let extensaoX = 0;
  let extensaoY = 0;
  for (let r = 0; r < aneis.length; r++) {
    const anel = aneis[r];
    for (let i = 0; i + 1 < anel.length; i++) {
      const a = anel[i];
      const b = anel[i + 1];
      if (mesmaPosicao(a, b)) continue;
      anelDe.push(r);
      verticeDe.push(i);
      extensaoX += Math.abs(b[0] - a[0]);
      extensaoY += Math.abs(b[1] - a[1]);
    }
  }
  const eixo = extensaoX <= extensaoY ? 0 : 1;
  const n = anelDe.length;
  const inicio: number[] = [];
  const fim: number[] = [];
  for (let k = 0; k < n; k++) {
    const anel = aneis[anelDe[k]];
    const u = anel[verticeDe[k]][eixo];
    const v = anel[verticeDe[k] + 1][eixo];
    inicio.push(Math.min(u, v));
    fim.push(Math.max(u, v));
  }
  const ordem: number[] = [];
  for (let k = 0; k < n; k++) ordem.push(k);
  ordem.sort((p, q) => inicio[p] - inicio[q]);
  const ativos: number[] = [];
  let quantos = 0;
  for (const s of ordem) {
    let mantidos = 0;
    for (let k = 0; k < quantos; k++) if (fim[ativos[k]] >= inicio[s]) ativos[mantidos++] = ativos[k];
    quantos = mantidos;
    const anel = aneis[anelDe[s]];
    const i = verticeDe[s];
    const a = anel[i];
    const b = anel[i + 1];
    for (let k = 0; k < quantos; k++) {
      const t = ativos[k];
      const outro = aneis[anelDe[t]];
      const j = verticeDe[t];
      // Neighbouring sides share a vertex; they are wrong only when one runs back over the other.
      const vizinhos = anelDe[t] === anelDe[s] && (Math.abs(i - j) === 1 || Math.abs(i - j) === anel.length - 2);
      if (vizinhos ? colinearesSobrepostos(a, b, outro[j], outro[j + 1]) : cruzam(a, b, outro[j], outro[j + 1])) return true;
    }
    ativos[quantos++] = s;
  }
  return false;
}

// Closer than this (in degrees, about 0.1 mm) a position is on a ring's side.
const NA_BORDA = 1e-9;

function distanciaAoLado(p: number[], a: number[], b: number[]): number {
  const [dx, dy] = [b[0] - a[0], b[1] - a[1]];
  const t = dx === 0 && dy === 0 ? 0 : Math.max(0, Math.min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

const naBorda = (p: number[], aneis: readonly Anel[]) =>
  aneis.some((anel) => anel.some((v, i) => i + 1 < anel.length && distanciaAoLado(p, v, anel[i + 1]) < NA_BORDA));

/**
 * Whether ring `anel` lies inside the area the rings `aneis` bound (even-odd), judged at one of
 * its vertices or side middles off their sides; null when every one of those is on a side.
 */
function anelDentro(anel: Anel, aneis: readonly Anel[]): boolean | null {
  const meios = anel.slice(1).map((b, i) => [(anel[i][0] + b[0]) / 2, (anel[i][1] + b[1]) / 2]);
  const p = [...anel, ...meios].find((q) => !naBorda(q, aneis));
  return p ? aneis.filter((a) => dentroDoAnel(p[0], p[1], a)).length % 2 === 1 : null;
}

interface Caixa {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

function caixaDe(anel: Anel): Caixa {
  const c = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const [x, y] of anel) {
    c.minX = Math.min(c.minX, x);
    c.minY = Math.min(c.minY, y);
    c.maxX = Math.max(c.maxX, x);
    c.maxY = Math.max(c.maxY, y);
  }
  return c;
}

const cabe = (a: Caixa, b: Caixa) => a.minX >= b.minX && a.maxX <= b.maxX && a.minY >= b.minY && a.maxY <= b.maxY;
const tocam = (a: Caixa, b: Caixa) => a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;

/** Whether a hole of the polygon lies outside its outline or inside another hole (its rings cross nowhere). */
function temFuroFora([externo, ...furos]: Anel[]): boolean {
  const caixas = furos.map(caixaDe);
  return furos.some(
    (furo, i) =>
      anelDentro(furo, [externo]) === false ||
      furos.some((outro, k) => k !== i && cabe(caixas[i], caixas[k]) && anelDentro(furo, [outro]) === true),
  );
}

/** Whether two parts of a multi-polygon overlap: their rings cross, or one lies inside the other (their rings crossing nowhere). */
function partesSobrepostas(poligonos: Anel[][]): boolean {
  if (poligonos.length < 2) return false;
  if (cruzaSeusAneis(poligonos.flat())) return true;
  const caixas = poligonos.map(([externo]) => caixaDe(externo));
  return poligonos.some((p, i) => poligonos.some((q, k) => k !== i && tocam(caixas[i], caixas[k]) && anelDentro(p[0], q) === true));
}

/**
 * Why the zone's geometry cannot be saved, or null. Unclosed rings are closed in place, so the
 * collection that holds the same rings is closed too; whether any was is in `fechou`.
 */
function recusaDa(zona: Zona): { recusa: string | null; fechou: boolean } {
  const nome = nomeDa(zona);
  const poligonos = poligonosDe(zona.geometry);
  let fechou = false;
  for (const aneis of poligonos)
    for (const anel of aneis)
      if (anel.length > 0 && !mesmaPosicao(anel[0], anel[anel.length - 1])) {
        anel.push(anel[0]);
        fechou = true;
      }
  if (poligonos.length === 0 || poligonos.some((p) => p.length === 0 || !p.every(temTresVertices)))
    return { recusa: mensagemZonaAnelVazio(nome), fechou };
  // A flat outline runs back over itself, but what it lacks is area.
  const plano = poligonos.every(([externo]) => {
    const outro = externo.find((p) => !mesmaPosicao(p, externo[0]))!;
    return externo.every((p) => orientacao(externo[0], outro, p) === 0);
  });
  if (!plano && poligonos.some(cruzaSeusAneis)) return { recusa: mensagemZonaCruzada(nome), fechou };
  if (!plano && poligonos.some(temFuroFora)) return { recusa: mensagemZonaFuroFora(nome), fechou };
  if (!plano && partesSobrepostas(poligonos)) return { recusa: mensagemZonaPartesSobrepostas(nome), fechou };
  if (areaGeometriaHa(zona.geometry) < MENOR_AREA_HA) return { recusa: mensagemZonaSemArea(nome), fechou };
  return { recusa: null, fechou };
}

/**
 * Refuses, naming the first one, zones of a file without usable positions (`semPosicao`, by name)
 * or whose outline is empty, crosses itself, has a hole outside it or parts that overlap, or has
 * no area; closes unclosed rings (in place) with a warning per zone.
 */
export function conferirGeometrias(zonas: readonly Zona[], semPosicao: readonly string[] = []): Aviso[] {
  const recusas = semPosicao.map(mensagemZonaSemPosicao);
  const avisos: Aviso[] = [];
  for (const zona of zonas) {
    const { recusa, fechou } = recusaDa(zona);
    if (recusa) recusas.push(recusa);
    if (fechou) avisos.push(avisoAnelFechado(nomeDa(zona)));
  }
  if (recusas.length > 0) throw new Falha(recusas[0] + (recusas.length > 1 ? mensagemOutras(recusas.length - 1) : ""));
  return avisos;
}
