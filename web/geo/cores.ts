import type { ClassesCor, Cor } from "./tipos";

export const PALETA_DOSE_PADRAO: Cor[] = [
  { r: 134, g: 239, b: 172 },
  { r: 190, g: 242, b: 100 },
  { r: 253, g: 224, b: 71 },
  { r: 253, g: 186, b: 116 },
  { r: 248, g: 145, b: 145 },
];

export const COR_SEM_DOSE: Cor = { r: 160, g: 160, b: 160 };

const meioParaCima = (x: number) => Math.floor(x + 0.5);

/** Colour at position t (0..1) of a palette of stops, interpolated linearly. */
export function corNaPaleta(paleta: Cor[], t: number): Cor {
  if (paleta.length === 0) return { ...COR_SEM_DOSE };
  if (paleta.length === 1) return { ...paleta[0] };
  const k = paleta.length;
  const u = Math.min(1, Math.max(0, Number.isNaN(t) ? 0 : t)) * (k - 1);
  const i = Math.min(k - 2, Math.floor(u));
  const f = u - i;
  const a = paleta[i];
  const b = paleta[i + 1];
  return {
    r: meioParaCima(a.r + (b.r - a.r) * f),
    g: meioParaCima(a.g + (b.g - a.g) * f),
    b: meioParaCima(a.b + (b.b - a.b) * f),
  };
}

/** Equal-interval classes between the smallest and the largest finite value. */
export function criarClassesCor(valores: (number | null)[], paleta: Cor[], numClasses = 5): ClassesCor {
  const finitos = valores.filter((v): v is number => typeof v === "number" && Number.isFinite(v));
  const corSemDose = { ...COR_SEM_DOSE };
  if (finitos.length === 0) return { classes: [], corSemDose };
  let min = Infinity;
  let max = -Infinity;
  for (const v of finitos) {
    if (v < min) min = v;
    if (v > max) max = v;
  }
  if (min === max) return { classes: [{ min, max, cor: corNaPaleta(paleta, 0.5) }], corSemDose };
  const n = Math.max(1, Math.floor(numClasses));
  const largura = (max - min) / n;
  const classes = [];
  for (let c = 0; c < n; c++)
    classes.push({
      min: min + c * largura,
      max: min + (c + 1) * largura,
      cor: corNaPaleta(paleta, n === 1 ? 1 : c / (n - 1)),
    });
  return { classes, corSemDose };
}

/** Colour of one value; grey when it has none. */
export function corDaClasse(classes: ClassesCor, valor: number | null): Cor {
  const lista = classes.classes;
  if (valor === null || !Number.isFinite(valor) || lista.length === 0) return classes.corSemDose;
  if (valor <= lista[0].min) return lista[0].cor;
  const ultima = lista[lista.length - 1];
  if (valor >= ultima.max) return ultima.cor;
  for (const c of lista) if (c.min <= valor && valor < c.max) return c.cor;
  return ultima.cor;
}
