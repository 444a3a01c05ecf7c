// What the report button gathers for the recommendation report.
import type { Zona } from "../geo/tipos";
import type { Entrada } from "../solo/tipos";
import type { SoloZonaRelatorio } from "../relatorios/tipos";

/** The report's soil columns, in order, and the surface result each shows. */
const COLUNAS = [
  ["ph", "phCaCl2"],
  ["v", "vPercent"],
  ["p", "pMehlich"],
  ["k", "k"],
  ["ca", "ca"],
  ["mg", "mg"],
  ["m", "mPercent"],
] as const satisfies readonly (readonly [keyof Omit<SoloZonaRelatorio, "zona">, keyof NonNullable<Entrada["superficie"]>])[];

/** One row per zone: its name and the surface results of its paired sample, where there are any. */
export function analiseSoloDasZonas(
  zonas: readonly Zona[],
  casamentoPorZona: ReadonlyMap<string, string>,
  entradaPorId: ReadonlyMap<string, Entrada>,
): SoloZonaRelatorio[] {
  return zonas.map((zona) => {
    const amostra = casamentoPorZona.get(zona.id);
    const s = amostra === undefined ? undefined : entradaPorId.get(amostra)?.superficie;
    const linha: SoloZonaRelatorio = { zona: String(zona.nome ?? zona.id) };
    if (!s) return linha;
    for (const [chave, parametro] of COLUNAS) {
      const valor = s[parametro];
      if (typeof valor === "number") linha[chave] = valor;
    }
    return linha;
  });
}
