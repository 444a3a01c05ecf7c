// Editing of the soil-interpretation bands: the band editor's changes and the order they are saved in.
import { ROTULOS_PARAMETRO_SOLO } from "./faixas";
import type { FaixaInterpretacao, FaixasPorParametro } from "./tipos";

export const FAIXA_NOVA: Readonly<FaixaInterpretacao> = Object.freeze({ ate: 0, classe: "nova", cor: "#9ca3af" });

/**
 * Each banded parameter's list as it is stored: bounded bands by ascending bound (ties keep
 * their order), then the list's last open band. Other parameters and absent lists are left out.
 */
export function normalizarFaixas(faixas: Readonly<FaixasPorParametro>): FaixasPorParametro {
  const saida: FaixasPorParametro = {};
  for (const { chave } of ROTULOS_PARAMETRO_SOLO) {
    const lista = Object.prototype.hasOwnProperty.call(faixas, chave) ? faixas[chave] : undefined;
    if (!Array.isArray(lista)) continue;
    const limitadas = lista.filter((f) => f.ate !== null).sort((a, b) => (a.ate as number) - (b.ate as number));
    const abertas = lista.filter((f) => f.ate === null);
    saida[chave] = abertas.length > 0 ? [...limitadas, abertas[abertas.length - 1]] : limitadas;
  }
  return saida;
}

/**
 * The parameters whose bands the editor changed from those it was given, each with its edited
 * list as stored; lists that differ only in order are the same.
 */
export function faixasAlteradas(carregadas: Readonly<FaixasPorParametro>, editadas: Readonly<FaixasPorParametro>): FaixasPorParametro {
  const antes = normalizarFaixas(carregadas);
  const depois = normalizarFaixas(editadas);
  const saida: FaixasPorParametro = {};
  for (const [chave, lista] of Object.entries(depois)) if (JSON.stringify(lista) !== JSON.stringify(antes[chave])) saida[chave] = lista;
  return saida;
}

/** A new band just before the first open band of the parameter, or at its end. */
export function adicionarFaixa(lista: readonly FaixaInterpretacao[] = []): FaixaInterpretacao[] {
  const aberta = lista.findIndex((f) => f.ate === null);
  const posicao = aberta < 0 ? lista.length : aberta;
  return [...lista.slice(0, posicao), { ...FAIXA_NOVA }, ...lista.slice(posicao)];
}
