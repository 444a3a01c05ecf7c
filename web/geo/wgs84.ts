import { avisoForaDeWgs84 } from "./avisos";
import type { Aviso, FeatureCollection } from "./tipos";

function ehPosicao(valor: unknown[]): boolean {
  return typeof valor[0] === "number" && typeof valor[1] === "number";
}

/** Whether some position at any depth is implausible; an explicit stack, so deep nesting cannot overflow. */
function temPosicaoImplausivel(raiz: unknown): boolean {
  const pilha: unknown[] = [raiz];
  while (pilha.length > 0) {
    const valor = pilha.pop();
    if (!Array.isArray(valor)) continue;
    if (ehPosicao(valor)) {
      const lon = valor[0] as number;
      const lat = valor[1] as number;
      if (Number.isNaN(lon) || Number.isNaN(lat) || lon < -180 || lon > 180 || lat < -90 || lat > 90) return true;
    } else for (let i = valor.length - 1; i >= 0; i--) pilha.push(valor[i]);
  }
  return false;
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
