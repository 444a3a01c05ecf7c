// Doses on the zones: the dose property names, the overrides laid over the computed doses and
// the zones rewritten with one property per product.
import { lerNumero } from "../geo/numero";
import type { Geometria, Zona } from "../geo/tipos";
import type { Recomendacao } from "../solo/tipos";
import type { Overrides } from "./tipos";

/** The dose property of a product: its name, a blank and its unit in parentheses. */
export const nomeCampoDose = (p: { nome: string; unidade: string }): string => `${p.nome} (${p.unidade})`;

/**
 * One dose property per product id, in product order. Products that would share a name (same
 * name and unit) are told apart by " #2", " #3"… before the unit.
 */
export function camposDosProdutos(produtos: readonly { id: string; nome: string; unidade: string }[]): Map<string, string> {
  const usados = new Set<string>();
  const campos = new Map<string, string>();
  for (const p of produtos) {
    let campo = nomeCampoDose(p);
    for (let n = 2; usados.has(campo); n++) campo = nomeCampoDose({ nome: `${p.nome} #${n}`, unidade: p.unidade });
    usados.add(campo);
    campos.set(p.id, campo);
  }
  return campos;
}

const proprio = (objeto: object | undefined, chave: string) =>
  objeto !== undefined && Object.prototype.hasOwnProperty.call(objeto, chave);

/** A usable typed dose: a finite number not below zero. */
export const doseValida = (valor: unknown): valor is number =>
  typeof valor === "number" && Number.isFinite(valor) && valor >= 0;

/** The typed dose of a product among one zone's overrides, when it is a usable dose. */
export function doseDigitada(daZona: Readonly<Record<string, number>> | undefined, produtoId: string): number | undefined {
  const valor: unknown = daZona && proprio(daZona, produtoId) ? daZona[produtoId] : undefined;
  return doseValida(valor) ? valor : undefined;
}

/** The zone's override for a product, when it holds a usable dose. */
export const overrideDe = (overrides: Overrides, zonaId: string, produtoId: string): number | undefined =>
  doseDigitada(proprio(overrides, zonaId) ? overrides[zonaId] : undefined, produtoId);

/** Each zone's recommendations with the typed dose in place of the computed one (zones without any kept as they are). */
export function aplicarOverrides<T extends { recomendacoes: Recomendacao[] }>(
  porZona: Record<string, T>,
  overrides: Overrides,
): Record<string, T> {
  // Only the zones with typed doses are rewritten: without any, the record itself.
  const digitadas = Object.keys(overrides).filter((zonaId) => proprio(porZona, zonaId));
  if (digitadas.length === 0) return porZona;
  const resultado = { ...porZona };
  for (const zonaId of digitadas) {
    const daZona = porZona[zonaId];
    const recomendacoes = daZona.recomendacoes.map((rec) => {
      const dose = overrideDe(overrides, zonaId, rec.produtoId);
      return dose === undefined ? rec : { ...rec, dose };
    });
    // The copy already holds the key as its own ("__proto__" too): this replaces its value.
    resultado[zonaId] = { ...daZona, recomendacoes };
  }
  return resultado;
}

/**
 * The geometry with each zone's doses written into a copy of its properties, one per
 * recommendation (named by `campos` for its product, else by `nomeCampoDose`); zones without
 * recommendations keep theirs. The feature collection is rebuilt from the zones.
 */
export function aplicarDosesNasZonas(
  geometria: Geometria,
  porZona: Record<string, { recomendacoes: Recomendacao[] }>,
  campos?: ReadonlyMap<string, string>,
): Geometria {
  const zonas: Zona[] = geometria.zonas.map((zona) => {
    if (!proprio(porZona, zona.id)) return zona;
    const propriedades = { ...zona.propriedades };
    for (const rec of porZona[zona.id].recomendacoes) propriedades[campos?.get(rec.produtoId) ?? nomeCampoDose(rec)] = rec.dose;
    return { ...zona, propriedades };
  });
  return {
    zonas,
    featureCollection: {
      type: "FeatureCollection",
      features: zonas.map((z) => ({ type: "Feature", properties: z.propriedades, geometry: z.geometry })),
    },
    avisos: geometria.avisos,
  };
}

/** Names of the properties that hold a number in at least one zone, in pt-BR order. */
export function camposNumericos(zonas: readonly Zona[]): string[] {
  const nomes = new Set<string>();
  for (const z of zonas) for (const [k, v] of Object.entries(z.propriedades ?? {})) if (lerNumero(v) !== null) nomes.add(k);
  return [...nomes].sort((a, b) => a.localeCompare(b, "pt-BR"));
}

/** The first name containing "dose" in any case, else the first name. */
export function campoDosePadrao(nomes: readonly string[]): string | undefined {
  return nomes.find((n) => n.toLowerCase().includes("dose")) ?? nomes[0];
}
