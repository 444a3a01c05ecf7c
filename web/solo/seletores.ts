import { TIPOS_FORMULA, ORDEM_TIPOS_FORMULA, ehTipoFormula } from "./tiposFormula";
import type { Formula, Produto, TipoFormula } from "./tipos";

export const UNIDADES_DOSE: readonly string[] = Object.freeze(["kg/ha", "t/ha", "L/ha", "g/ha"]);

export interface OpcaoSelecao {
  value: string;
  label: string;
}

const PREFIXO_FORMULA = "f:";

/** Options of the product dialog's rule picker: built-in types, then the custom formulas. */
export function opcoesFormula(formulas: readonly Formula[]): OpcaoSelecao[] {
  return [
    ...ORDEM_TIPOS_FORMULA.filter((tipo) => tipo !== "personalizada").map((tipo) => ({
      value: tipo,
      label: TIPOS_FORMULA[tipo].rotulo,
    })),
    ...formulas.map((f) => ({ value: PREFIXO_FORMULA + f.id, label: `Personalizada: ${f.nome}` })),
  ];
}

export function valorFormula(produto: Pick<Produto, "tipoFormula" | "formulaId">): string {
  return produto.tipoFormula === "personalizada" && produto.formulaId
    ? PREFIXO_FORMULA + produto.formulaId
    : produto.tipoFormula;
}

export interface RegraEscolhida {
  tipoFormula: TipoFormula;
  formulaId?: string;
  params: Record<string, number>;
}

export function formulaDoValor(valor: string): RegraEscolhida {
  if (valor.startsWith(PREFIXO_FORMULA)) {
    return { tipoFormula: "personalizada", formulaId: valor.slice(PREFIXO_FORMULA.length), params: {} };
  }
  const tipo = valor as TipoFormula;
  const params: Record<string, number> = {};
  if (ehTipoFormula(tipo)) for (const p of TIPOS_FORMULA[tipo].parametros) params[p.chave] = 0;
  return { tipoFormula: tipo, params };
}

export function rotuloFormula(produto: Pick<Produto, "tipoFormula" | "formulaId">, formulas: readonly Formula[]): string {
  if (produto.tipoFormula === "personalizada") {
    const formula = produto.formulaId ? formulas.find((f) => f.id === produto.formulaId) : undefined;
    return formula ? `Personalizada: ${formula.nome}` : "Personalizada";
  }
  return ehTipoFormula(produto.tipoFormula) ? TIPOS_FORMULA[produto.tipoFormula].rotulo : String(produto.tipoFormula);
}

/** Units offered for a product; a stored unit outside the list comes first. */
export function unidadesDoInsumo(atual?: string | null, permiteLitros = true): string[] {
  const lista = UNIDADES_DOSE.filter((u) => permiteLitros || u !== "L/ha");
  if (typeof atual === "string" && atual.trim() !== "" && !lista.includes(atual)) return [atual, ...lista];
  return lista;
}

let contador = 0;

function novoId(prefixo: string): string {
  try {
    const id = globalThis.crypto.randomUUID();
    if (typeof id === "string" && id) return id;
  } catch {
    // No random UUIDs here: fall back to time and a counter.
  }
  contador += 1;
  return `${prefixo}${Math.round(performance.now())}-${contador}`;
}

export const novoIdProduto = () => novoId("p-");
export const novoIdFormula = () => novoId("f-");
