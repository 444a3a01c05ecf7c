import type { Anel, GeometriaGeoJson, Posicao } from "./tipos";

/** A ring to search in: three or more positions, all of finite numbers (an infinite one has no label point). */
function anelUtil(anel: unknown): anel is Anel {
  return (
    Array.isArray(anel) &&
    anel.length >= 3 &&
    anel.every((p) => Array.isArray(p) && Number.isFinite(p[0]) && Number.isFinite(p[1]))
  );
}

function areaPlana(anel: Anel): number {
  let soma = 0;
  for (let i = 0, j = anel.length - 1; i < anel.length; j = i++)
    soma += anel[j][0] * anel[i][1] - anel[i][0] * anel[j][1];
  return Math.abs(soma) / 2;
}

function distSegmento2(px: number, py: number, a: Posicao, b: Posicao): number {
  let x = a[0];
  let y = a[1];
  let dx = b[0] - x;
  let dy = b[1] - y;
  if (dx !== 0 || dy !== 0) {
    const t = ((px - x) * dx + (py - y) * dy) / (dx * dx + dy * dy);
    if (t > 1) {
      x = b[0];
      y = b[1];
    } else if (t > 0) {
      x += dx * t;
      y += dy * t;
    }
  }
  dx = px - x;
  dy = py - y;
  return dx * dx + dy * dy;
}

/** Signed distance from a point to the polygon's rings: positive inside (even-odd). */
function distanciaAoPoligono(x: number, y: number, aneis: Anel[]): number {
  let dentro = false;
  let min2 = Infinity;
  for (const anel of aneis) {
    for (let i = 0, j = anel.length - 1; i < anel.length; j = i++) {
      const a = anel[i];
      const b = anel[j];
      if (a[1] > y !== b[1] > y && x < ((b[0] - a[0]) * (y - a[1])) / (b[1] - a[1]) + a[0]) dentro = !dentro;
      min2 = Math.min(min2, distSegmento2(x, y, a, b));
    }
  }
  const d = Math.sqrt(min2);
  return dentro ? d : -d;
}

/** Cells the search may create; zone-sized shapes end far below it. */
const MAX_CELULAS_ROTULO = 20_000;

interface Celula {
  x: number;
  y: number;
  h: number;
  d: number;
  max: number;
}

function celula(x: number, y: number, h: number, aneis: Anel[]): Celula {
  const d = distanciaAoPoligono(x, y, aneis);
  return { x, y, h, d, max: d + h * Math.SQRT2 };
}

function celulaCentroide(aneis: Anel[]): Celula {
  const anel = aneis[0];
  let area = 0;
  let cx = 0;
  let cy = 0;
  for (let i = 0, j = anel.length - 1; i < anel.length; j = i++) {
    const a = anel[i];
    const b = anel[j];
    const f = a[0] * b[1] - b[0] * a[1];
    cx += (a[0] + b[0]) * f;
    cy += (a[1] + b[1]) * f;
    area += f * 3;
  }
  if (area === 0) return celula(anel[0][0], anel[0][1], 0, aneis);
  return celula(cx / area, cy / area, 0, aneis);
}

function poloDeInacessibilidade(aneis: Anel[]): Posicao {
  const externo = aneis[0];
  if (externo.length === 0) return [0, 0];
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const p of externo) {
    minX = Math.min(minX, p[0]);
    minY = Math.min(minY, p[1]);
    maxX = Math.max(maxX, p[0]);
    maxY = Math.max(maxY, p[1]);
  }
  const s = Math.min(maxX - minX, maxY - minY);
  if (s === 0) return [minX, minY];
  const precisao = s / 1000;
  const fila: Celula[] = [];
  // Slivers and absurd coordinates would need endless cells; the search then keeps the best found so far.
  let restantes = MAX_CELULAS_ROTULO;
  for (let x = minX; x < maxX && restantes > 0; x += s)
    for (let y = minY; y < maxY && restantes > 0; y += s, restantes--) fila.push(celula(x + s / 2, y + s / 2, s / 2, aneis));
  let melhor = celulaCentroide(aneis);
  const centroCaixa = celula((minX + maxX) / 2, (minY + maxY) / 2, 0, aneis);
  if (centroCaixa.d > melhor.d) melhor = centroCaixa;
  while (fila.length > 0) {
    let iMax = 0;
    for (let i = 1; i < fila.length; i++) if (fila[i].max > fila[iMax].max) iMax = i;
    const c = fila.splice(iMax, 1)[0];
    if (c.d > melhor.d) melhor = c;
    // Written as the split test itself, so a cell with no finite distance is dropped, never split.
    if (!(c.max - melhor.d > precisao) || restantes < 4) continue;
    restantes -= 4;
    const h = c.h / 2;
    fila.push(
      celula(c.x - h, c.y - h, h, aneis),
      celula(c.x + h, c.y - h, h, aneis),
      celula(c.x - h, c.y + h, h, aneis),
      celula(c.x + h, c.y + h, h, aneis),
    );
  }
  return [melhor.x, melhor.y];
}

/** A point well inside the zone (pole of inaccessibility of its largest polygon). */
export function pontoRotuloZona(geometria: GeometriaGeoJson | null | undefined): Posicao {
  if (!geometria || !Array.isArray(geometria.coordinates)) return [0, 0];
  let poligono: Anel[] | undefined;
  if (geometria.type === "Polygon") {
    const aneis = geometria.coordinates as Anel[];
    if (anelUtil(aneis[0])) poligono = aneis;
  } else if (geometria.type === "MultiPolygon") {
    let maior = -1;
    for (const p of geometria.coordinates as Anel[][]) {
      if (!Array.isArray(p) || !anelUtil(p[0])) continue;
      const area = areaPlana(p[0]);
      if (area > maior) {
        maior = area;
        poligono = p;
      }
    }
  }
  if (!poligono) return [0, 0];
  // Malformed holes take no part in the distance.
  const [externo, ...furos] = poligono;
  return poloDeInacessibilidade([externo, ...furos.filter((f) => Array.isArray(f) && f.every(Array.isArray))]);
}
