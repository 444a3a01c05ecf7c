// Reading a dose property's name back: "Calcário (t/ha)" is the product Calcário in t/ha.

const GRUPO_FINAL = /^(.*?)\s*\(([^()]*)\)\s*$/;

/** Product name and unit of a dose property; the whole name and no unit without a final group. */
export function partesCampoDose(campo: string): { produto: string; unidade: string } {
  const m = GRUPO_FINAL.exec(campo);
  return m ? { produto: m[1], unidade: m[2] } : { produto: campo, unidade: "" };
}

/** Unit of a total: the dose unit without its first "/ha"; "kg" when nothing is left. */
export const unidadeTotal = (campo: string): string => partesCampoDose(campo).unidade.replace("/ha", "") || "kg";

/** Decimals of a dose by its unit. */
export const casasDaDose = (unidade: string): number => (unidade === "t/ha" ? 2 : unidade === "L/ha" ? 1 : 0);

/** Decimals of a total by its unit. */
export const casasDoTotal = (unidade: string): number => (unidade === "t" ? 2 : unidade === "L" ? 1 : 0);
