import proj4 from "proj4";
import { wktDoEpsg } from "./epsg";
import type { Aviso, Posicao } from "./tipos";

// Coordinate systems of .prj files (WKT 1, ESRI or OGC flavour) as converters to WGS84 lon/lat.

interface No {
  nome: string;
  args: (string | number | No)[];
}

// Deeper than any coordinate system's WKT: a text nested further is not one.
const PROFUNDIDADE_MAXIMA = 16;

/** Parses WKT 1 into its tree; null when the text is not WKT. */
function lerWkt(texto: string): No | null {
  const tokens = texto.match(/"[^"]*"|[A-Za-z_][A-Za-z0-9_]*|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|[[\](),]|\S/g) ?? [];
  let i = 0;
  const no = (profundidade: number): No | null => {
    if (profundidade > PROFUNDIDADE_MAXIMA) return null;
    const nome = tokens[i++];
    if (!nome || !/^[A-Za-z_]/.test(nome) || (tokens[i] !== "[" && tokens[i] !== "(")) return null;
    i++;
    const args: No["args"] = [];
    for (;;) {
      const t = tokens[i];
      if (t === undefined) return null;
      if (t.startsWith('"')) {
        args.push(t.slice(1, -1));
        i++;
      } else if (/^[-+.\d]/.test(t)) {
        args.push(Number(t));
        i++;
      } else if (/^[A-Za-z_]/.test(t)) {
        if (tokens[i + 1] === "[" || tokens[i + 1] === "(") {
          const filho = no(profundidade + 1);
          if (!filho) return null;
          args.push(filho);
        } else {
          args.push(t);
          i++;
        }
      } else return null;
      const sep = tokens[i++];
      if (sep === "]" || sep === ")") return { nome: nome.toUpperCase(), args };
      if (sep !== ",") return null;
    }
  };
  const raiz = no(0);
  return raiz && i === tokens.length ? raiz : null;
}

const filho = (n: No | undefined, nome: string) => n?.args.find((a): a is No => typeof a === "object" && a.nome === nome);
const filhos = (n: No, nome: string) => n.args.filter((a): a is No => typeof a === "object" && a.nome === nome);
const numero = (n: No | undefined, i: number) => (typeof n?.args[i] === "number" ? (n.args[i] as number) : undefined);
const texto = (n: No | undefined) => (typeof n?.args[0] === "string" ? (n.args[0] as string) : "");
const chave = (s: string) =>
  s
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/^d_/, "")
    .replace(/[^a-z0-9]/g, "");

// Shifts to WGS84 as GDAL applies them to Brazilian positions (EPSG transformations for Brazil).
const SAD69 = [-67.35, 3.88, -38.22];
const CORREGO_ALEGRE = [-206.05, 168.28, -3.82];
const DATUNS: Record<string, number[] | null> = {
  wgs1984: [0, 0, 0],
  wgs84: [0, 0, 0],
  worldgeodeticsystem1984: [0, 0, 0],
  sirgas2000: [0, 0, 0],
  sistemadereferenciageocentricoparalasamericas2000: [0, 0, 0],
  sistemadereferenciageocentricoparaasamericas2000: [0, 0, 0],
  southamerican1969: SAD69,
  southamericandatum1969: SAD69,
  sad69: SAD69,
  southamericandatum196996: SAD69,
  southamerican196996: SAD69,
  sad196996: SAD69,
  sad6996: SAD69,
  corregoalegre: CORREGO_ALEGRE,
  corregoalegre197072: CORREGO_ALEGRE,
  // Known, but with no shift to WGS84 short of a grid file.
  corregoalegre1961: null,
};

type Parametros = Record<string, number>;

/** proj4 projection text for a WKT projection name and its parameters; null when not known. */
function projecao(nome: string, p: Parametros, metro: number): string | null {
  const g = (k: string, padrao = 0) => p[k] ?? padrao;
  const lon0 = p.central_meridian ?? p.longitude_of_center ?? p.longitude_of_origin ?? 0;
  const lat0 = p.latitude_of_origin ?? p.latitude_of_center ?? 0;
  const falsos = `+x_0=${g("false_easting") * metro} +y_0=${g("false_northing") * metro}`;
  switch (chave(nome)) {
    case "transversemercator":
    case "gausskruger":
      return `+proj=tmerc +lat_0=${lat0} +lon_0=${lon0} +k_0=${g("scale_factor", 1)} ${falsos}`;
    case "mercator":
    case "mercator1sp":
    case "mercator2sp":
      return p.standard_parallel_1 !== undefined
        ? `+proj=merc +lat_ts=${p.standard_parallel_1} +lon_0=${lon0} ${falsos}`
        : `+proj=merc +k_0=${g("scale_factor", 1)} +lon_0=${lon0} ${falsos}`;
    case "albers":
    case "albersconicequalarea":
      return `+proj=aea +lat_1=${g("standard_parallel_1")} +lat_2=${g("standard_parallel_2")} +lat_0=${lat0} +lon_0=${lon0} ${falsos}`;
    case "lambertconformalconic":
    case "lambertconformalconic2sp":
    case "lambertconformalconic1sp":
      return p.standard_parallel_1 !== undefined && chave(nome) !== "lambertconformalconic1sp"
        ? `+proj=lcc +lat_1=${p.standard_parallel_1} +lat_2=${p.standard_parallel_2 ?? p.standard_parallel_1} +lat_0=${lat0} +lon_0=${lon0} +k_0=${g("scale_factor", 1)} ${falsos}`
        : `+proj=lcc +lat_1=${lat0} +lat_0=${lat0} +lon_0=${lon0} +k_0=${g("scale_factor", 1)} ${falsos}`;
    case "mercatorauxiliarysphere":
    case "popularvisualisationpseudomercator":
      // Web maps' Mercator: on the sphere of the ellipsoid's semi-major axis, with no datum shift.
      return `+proj=merc +a=${p.semi_major} +b=${p.semi_major} +lon_0=${lon0} ${falsos} +nadgrids=@null`;
    case "polyconic":
      return `+proj=poly +lat_0=${lat0} +lon_0=${lon0} ${falsos}`;
    default:
      return null;
  }
}

// EPSG:3857 and the codes it had before.
const CODIGOS_PSEUDO_MERCATOR = new Set([3857, 3785, 900913]);
const MERCATOR = new Set(["mercator", "mercator1sp", "mercator2sp"]);

/**
 * Whether a Mercator system is the web maps' one, on the sphere, by its name or its EPSG code:
 * GDAL's simple WKT 1 of EPSG:3857 has no PROJ definition beside it and tells it only by its name.
 */
function ehPseudoMercator(raiz: No, projecao: string): boolean {
  if (!MERCATOR.has(chave(projecao))) return false;
  if (/pseudomercator|webmercator|popularvisualisation/.test(chave(texto(raiz)))) return true;
  const autoridade = filho(raiz, "AUTHORITY");
  return texto(autoridade).toUpperCase() === "EPSG" && CODIGOS_PSEUDO_MERCATOR.has(Number(autoridade?.args[1]));
}

export type ConversorPrj = (p: Posicao) => Posicao;

/** Converter of an EPSG code's coordinates to WGS84 lon/lat; null when the code is not known. */
export function conversorEpsg(codigo: number): ReturnType<typeof conversorPrj> | null {
  const wkt = wktDoEpsg(codigo);
  return wkt ? conversorPrj(wkt) : null;
}

const avisoDatum = (nome: string): Aviso => ({
  tipo: "prj_aproximado",
  mensagem: `O datum "${nome}" do arquivo .prj não tem conversão conhecida para WGS84; as posições foram convertidas sem essa correção e podem estar deslocadas em dezenas de metros.`,
});

export const AVISO_PRJ_DESCONHECIDO: Aviso = {
  tipo: "prj_aproximado",
  mensagem:
    "O sistema de coordenadas do arquivo .prj não foi reconhecido; as coordenadas ficaram como estão e as posições podem estar erradas.",
};

/**
 * Converter of a .prj's coordinates to WGS84 lon/lat, with the datum shift of the Brazilian
 * datums; a warning when the position may be off (unknown or shift-less datum, unknown system).
 * Without a converter the coordinates stay as stored.
 */
export function conversorPrj(prj: string): { converter: ConversorPrj | null; aviso?: Aviso } {
  const raiz = lerWkt(prj.trim());
  const geo = raiz?.nome === "GEOGCS" ? raiz : filho(raiz ?? undefined, "GEOGCS");
  if (!raiz || !geo || (raiz.nome !== "GEOGCS" && raiz.nome !== "PROJCS")) return { converter: null, aviso: AVISO_PRJ_DESCONHECIDO };
  const datum = filho(geo, "DATUM");
  const esferoide = filho(datum, "SPHEROID");
  const a = numero(esferoide, 1);
  const rf = numero(esferoide, 2);
  const grau = numero(filho(geo, "UNIT"), 1) ?? Math.PI / 180;
  if (!a || rf === undefined || !(grau > 0)) return { converter: null, aviso: AVISO_PRJ_DESCONHECIDO };
  const paraGraus = grau / (Math.PI / 180);
  const towgs84 = filho(datum, "TOWGS84");
  const conhecido = DATUNS[chave(texto(datum))];
  const desvio = towgs84 ? towgs84.args.filter((x): x is number => typeof x === "number") : conhecido;
  const elipsoide = rf === 0 ? `+a=${a} +b=${a}` : `+a=${a} +rf=${rf}`;
  const pm = (numero(filho(geo, "PRIMEM"), 1) ?? 0) * paraGraus;
  const base = `${elipsoide} +pm=${pm} ${desvio ? `+towgs84=${desvio.join(",")}` : ""} +no_defs`;
  // The PROJ definition that GDAL writes beside the WKT (EPSG:3857) is the one GDAL reads back.
  const extensao = filhos(raiz, "EXTENSION").find((e) => texto(e).toUpperCase() === "PROJ4");
  const proj4Extensao = extensao && typeof extensao.args[1] === "string" ? extensao.args[1] : undefined;
  let definicao: string;
  if (proj4Extensao) definicao = proj4Extensao;
  else if (raiz.nome === "GEOGCS") definicao = `+proj=longlat ${base}`;
  else {
    const parametros: Parametros = {};
    for (const p of filhos(raiz, "PARAMETER")) {
      const v = numero(p, 1);
      if (v !== undefined) parametros[texto(p).toLowerCase()] = v;
    }
    for (const angulo of ["central_meridian", "longitude_of_center", "longitude_of_origin", "latitude_of_origin", "latitude_of_center", "standard_parallel_1", "standard_parallel_2"])
      if (parametros[angulo] !== undefined) parametros[angulo] *= paraGraus;
    const metro = numero(filho(raiz, "UNIT"), 1) ?? 1;
    parametros.semi_major = a;
    const nomeProjecao = texto(filho(raiz, "PROJECTION"));
    const proj = projecao(ehPseudoMercator(raiz, nomeProjecao) ? "Mercator_Auxiliary_Sphere" : nomeProjecao, parametros, metro);
    if (!proj || !(metro > 0)) return { converter: null, aviso: AVISO_PRJ_DESCONHECIDO };
    definicao = proj.includes("+nadgrids=@null") ? `${proj} +to_meter=${metro} +no_defs` : `${proj} +to_meter=${metro} ${base}`;
  }
  let transformacao: proj4.Converter;
  try {
    transformacao = proj4(definicao, "EPSG:4326");
  } catch {
    return { converter: null, aviso: AVISO_PRJ_DESCONHECIDO };
  }
  const escala = raiz.nome === "GEOGCS" && !proj4Extensao ? paraGraus : 1;
  // A position that is not two finite numbers, or that the conversion cannot take, becomes NaN
  // for the zone extraction to report.
  const converter: ConversorPrj = (p) => {
    let [lon, lat] = [NaN, NaN];
    if (Number.isFinite(p[0]) && Number.isFinite(p[1]))
      try {
        [lon, lat] = transformacao.forward([p[0] * escala, p[1] * escala]);
      } catch {
        // stays NaN
      }
    return p.length > 2 ? [lon, lat, ...p.slice(2)] : [lon, lat];
  };
  return desvio || proj4Extensao || definicao.includes("+nadgrids=@null") ? { converter } : { converter, aviso: avisoDatum(texto(datum)) };
}
