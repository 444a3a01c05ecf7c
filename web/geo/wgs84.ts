import { avisoForaDeWgs84 } from "./avisos";
import type { Aviso, FeatureCollection } from "./tipos";

function ehPosicao(valor: unknown[]): boolean {
  return typeof valor[0] === "number" && typeof valor[1] === "number";
}

/** First implausible position found at any depth, or false. */
function temPosicaoImplausivel(valor: unknown): boolean {
  if (!Array.isArray(valor)) return false;
  if (ehPosicao(valor)) {
    const lon = valor[0] as number;
    const lat = valor[1] as number;
    return Number.isNaN(lon) || Number.isNaN(lat) || lon < -180 || lon > 180 || lat < -90 || lat > 90;
  }
  return valor.some(temPosicaoImplausivel);
}

/** One "fora_de_wgs84" warning when some position cannot be WGS84 lon/lat. */
export function verificarWgs84(colecao: FeatureCollection): Aviso[] {
  for (const feicao of colecao.features) {
    const g = feicao.geometry;
    if (!g || g.type === "GeometryCollection") continue;
    if (temPosicaoImplausivel(g.coordinates)) return [avisoForaDeWgs84()];
  }
  return [];
}
