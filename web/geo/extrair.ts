import { avisoCoordenadasInvalidas, avisoGeometriaIgnorada, avisoSemFeicoes } from "./avisos";
import type { Anel, Aviso, FeatureCollection, FeatureGeoJson, GeometriaGeoJson, GeometriaZona, Propriedades, Zona } from "./tipos";

const CANDIDATOS_NOME = ["nome", "name", "NOME", "NAME", "Name"];
const CANDIDATOS_ID = ["id", "ID", "AMOSTRA", "amostra", "ZONA", "zona"];

function primeiroNaoVazio(props: Record<string, unknown>, chaves: string[]): string | undefined {
  for (const chave of chaves) {
    const valor = props[chave];
    if (valor === null || valor === undefined) continue;
    const texto = String(valor);
    if (texto.trim() !== "") return texto;
  }
  return undefined;
}

const ehPosicao = (p: unknown) => Array.isArray(p) && Number.isFinite(p[0]) && Number.isFinite(p[1]);
const ehAneis = (aneis: unknown) =>
  Array.isArray(aneis) && aneis.every((anel) => Array.isArray(anel) && anel.every(ehPosicao));

/** Closes an open line; null when the ring is too short. */
function fecharLinha(linha: unknown): Anel | null {
  if (!Array.isArray(linha) || !linha.every(ehPosicao)) return null;
  const anel = linha.slice() as Anel;
  if (anel.length >= 3) {
    const a = anel[0];
    const b = anel[anel.length - 1];
    if (a[0] !== b[0] || a[1] !== b[1]) anel.push(a);
  }
  return anel.length >= 4 ? anel : null;
}

const TIPOS_DE_AREA = new Set(["Polygon", "MultiPolygon", "LineString", "MultiLineString"]);

/** Whether every leaf of a nested coordinate array is a position of two finite numbers. */
function coordenadasUtilizaveis(raiz: unknown): boolean {
  if (!Array.isArray(raiz)) return false;
  const pilha: unknown[][] = [raiz];
  while (pilha.length > 0) {
    const valor = pilha.pop()!;
    if (valor.length > 0 && !Array.isArray(valor[0])) {
      if (!ehPosicao(valor)) return false;
      continue;
    }
    // Positions among the children are checked here, so only deeper arrays go on the stack.
    for (const filho of valor) {
      if (!Array.isArray(filho)) return false;
      if (filho.length > 0 && !Array.isArray(filho[0])) {
        if (!ehPosicao(filho)) return false;
      } else pilha.push(filho);
    }
  }
  return true;
}

/** Whether a feature's geometry is an area whose positions are not all two finite numbers. */
const semPosicaoUtilizavel = (g: GeometriaGeoJson | null) => !!g && TIPOS_DE_AREA.has(g.type) && !coordenadasUtilizaveis(g.coordinates);

function geometriaDeArea(g: GeometriaGeoJson | null): GeometriaZona | null {
  if (!g) return null;
  switch (g.type) {
    case "Polygon":
      return ehAneis(g.coordinates) ? (g as GeometriaZona) : null;
    case "MultiPolygon":
      return Array.isArray(g.coordinates) && g.coordinates.every(ehAneis) ? (g as GeometriaZona) : null;
    case "LineString": {
      const anel = fecharLinha(g.coordinates);
      return anel ? { type: "Polygon", coordinates: [anel] } : null;
    }
    case "MultiLineString": {
      const linhas = Array.isArray(g.coordinates) ? g.coordinates : [];
      const aneis = linhas.map(fecharLinha).filter((a): a is Anel => a !== null);
      return aneis.length > 0 ? { type: "MultiPolygon", coordinates: aneis.map((a) => [a]) } : null;
    }
    default:
      return null;
  }
}

// Object.keys, not Object.entries: the window's engine builds a pair per entry, many times slower.
function normalizarPropriedades(props: Record<string, unknown> | null): Propriedades {
  const saida: Propriedades = {};
  if (props === null || props === undefined) return saida;
  for (const chave of Object.keys(props)) {
    const valor = props[chave];
    saida[chave] =
      valor === null || typeof valor === "string" || typeof valor === "number" || typeof valor === "boolean"
        ? valor
        : String(valor);
  }
  return saida;
}

/** A feature's id and name as a zone: given ones first, else provisional ones from its place `n`. */
function identificacao(feicao: FeatureGeoJson, n: number): { id: string; nome?: string } {
  const props = feicao.properties ?? {};
  const idDado = feicao.id !== undefined && feicao.id !== null ? String(feicao.id) : primeiroNaoVazio(props, CANDIDATOS_ID);
  // Only a provisional id brings the provisional name; a real id "zona-1" does not.
  const nome = primeiroNaoVazio(props, CANDIDATOS_NOME) ?? (idDado === undefined ? `Zona ${n}` : undefined);
  const id = idDado ?? `zona-${n}`;
  return nome !== undefined ? { id, nome } : { id };
}

/** Area features of a collection as zones, with a warning per feature left out. */
export function extrairZonas(colecao: FeatureCollection): { zonas: Zona[]; avisos: Aviso[] } {
  const zonas: Zona[] = [];
  const avisos: Aviso[] = [];
  if (colecao.features.length === 0) avisos.push(avisoSemFeicoes());
  colecao.features.forEach((feicao, i) => {
    const n = i + 1;
    if (semPosicaoUtilizavel(feicao.geometry)) {
      avisos.push(avisoCoordenadasInvalidas(n));
      return;
    }
    const geometria = geometriaDeArea(feicao.geometry);
    if (!geometria) {
      const tipo = feicao.geometry?.type;
      avisos.push(avisoGeometriaIgnorada(n, typeof tipo === "string" && tipo !== "" ? tipo : "nula"));
      return;
    }
    zonas.push({ ...identificacao(feicao, n), geometry: geometria, propriedades: normalizarPropriedades(feicao.properties) });
  });
  return { zonas, avisos };
}

/** Names (else ids) of the area features that `extrairZonas` leaves out for positions that are not numbers. */
export function zonasSemPosicao(colecao: FeatureCollection): string[] {
  const nomes: string[] = [];
  colecao.features.forEach((feicao, i) => {
    if (!semPosicaoUtilizavel(feicao.geometry)) return;
    const { id, nome } = identificacao(feicao, i + 1);
    nomes.push(nome ?? id);
  });
  return nomes;
}
