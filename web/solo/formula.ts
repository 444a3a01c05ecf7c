import type { Entrada, Formula, Parametros, Produto, Recomendacao } from "./tipos";
import { Falha } from "../app/comum/falha";
import { mensagemDeErro } from "../app/comum/erros";

export type TokenFormula =
  | { tipo: "numero"; texto: string; valor: number }
  | { tipo: "nome"; texto: string }
  | { tipo: "operador"; texto: string };

const OPERADORES_DUPLOS = ["<=", ">=", "==", "!="];
const OPERADORES_SIMPLES = "+-*/(),<>";
const COMPARACOES = ["<", ">", "<=", ">=", "==", "!="];

/** Deepest nesting of parentheses, calls and signs the evaluator accepts. */
export const PROFUNDIDADE_MAXIMA_FORMULA = 200;

/** An error in a formula; its message is shown to the user as the product's warning. */
export class ErroFormula extends Falha {
  constructor(mensagem: string) {
    super(mensagem);
    this.name = "ErroFormula";
  }
}

const ehDigito = (c: string) => c >= "0" && c <= "9";
const ehLetra = (c: string) => (c >= "A" && c <= "Z") || (c >= "a" && c <= "z") || c === "_";

/** Splits a formula into tokens; throws on an invalid character or number. */
export function lerTokensFormula(texto: string): TokenFormula[] {
  const tokens: TokenFormula[] = [];
  let i = 0;
  while (i < texto.length) {
    const c = texto[i];
    if (c === " " || c === "\t" || c === "\n" || c === "\r") {
      i++;
    } else if (ehDigito(c) || c === ".") {
      let fim = i;
      while (fim < texto.length && (ehDigito(texto[fim]) || texto[fim] === ".")) fim++;
      const corrida = texto.slice(i, fim);
      if (!/^(\d+\.?\d*|\.\d+)$/.test(corrida)) throw new ErroFormula(`Número inválido: ${corrida}`);
      tokens.push({ tipo: "numero", texto: corrida, valor: Number(corrida) });
      i = fim;
    } else if (ehLetra(c)) {
      let fim = i + 1;
      while (fim < texto.length && (ehLetra(texto[fim]) || ehDigito(texto[fim]))) fim++;
      tokens.push({ tipo: "nome", texto: texto.slice(i, fim) });
      i = fim;
    } else if (OPERADORES_DUPLOS.includes(texto.slice(i, i + 2))) {
      tokens.push({ tipo: "operador", texto: texto.slice(i, i + 2) });
      i += 2;
    } else if (OPERADORES_SIMPLES.includes(c)) {
      tokens.push({ tipo: "operador", texto: c });
      i++;
    } else {
      throw new ErroFormula(`Caractere inválido na fórmula: "${String.fromCodePoint(texto.codePointAt(i) ?? 0)}"`);
    }
  }
  return tokens;
}

const proprio = (objeto: object, chave: string) => Object.prototype.hasOwnProperty.call(objeto, chave);

/** The built-in functions of the language; any other name is an error. */
export function aplicarFuncaoFormula(nome: string, argumentos: number[]): number {
  switch (nome) {
    case "min":
      return argumentos.reduce((menor, a) => Math.min(menor, a), Number.POSITIVE_INFINITY);
    case "max":
      return argumentos.reduce((maior, a) => Math.max(maior, a), Number.NEGATIVE_INFINITY);
    case "abs":
      return argumentos.length ? Math.abs(argumentos[0]) : 0;
    case "round":
      return argumentos.length ? Math.round(argumentos[0]) : 0;
    default:
      throw new ErroFormula(`Função desconhecida: ${nome}()`);
  }
}

/** Recursive-descent evaluator that computes while it parses. */
class Avaliador {
  private pos = 0;
  private nivel = 0;

  constructor(
    private readonly tokens: TokenFormula[],
    private readonly variaveis: Record<string, number>,
  ) {}

  avaliar(): number {
    const valor = this.expressao(true);
    if (this.pos < this.tokens.length) throw new ErroFormula("Fórmula inválida (sobrou conteúdo)");
    return valor;
  }

  private atual(): TokenFormula | undefined {
    return this.tokens[this.pos];
  }

  private ehOperador(texto: string): boolean {
    const t = this.atual();
    return t !== undefined && t.tipo === "operador" && t.texto === texto;
  }

  private fechar(): void {
    if (!this.ehOperador(")")) throw new ErroFormula('Esperado ")" na fórmula');
    this.pos++;
  }

  private descer<T>(passo: () => T): T {
    if (++this.nivel > PROFUNDIDADE_MAXIMA_FORMULA) {
      throw new ErroFormula(`Fórmula aninhada demais (máximo de ${PROFUNDIDADE_MAXIMA_FORMULA} níveis)`);
    }
    try {
      return passo();
    } finally {
      this.nivel--;
    }
  }

  private expressao(ativo: boolean): number {
    return this.descer(() => {
      const esquerda = this.soma(ativo);
      const t = this.atual();
      if (t?.tipo !== "operador" || !COMPARACOES.includes(t.texto)) return esquerda;
      this.pos++;
      const direita = this.soma(ativo);
      switch (t.texto) {
        case "<":
          return esquerda < direita ? 1 : 0;
        case ">":
          return esquerda > direita ? 1 : 0;
        case "<=":
          return esquerda <= direita ? 1 : 0;
        case ">=":
          return esquerda >= direita ? 1 : 0;
        case "==":
          return esquerda === direita ? 1 : 0;
        default:
          return esquerda !== direita ? 1 : 0;
      }
    });
  }

  private soma(ativo: boolean): number {
    let valor = this.produto(ativo);
    while (this.ehOperador("+") || this.ehOperador("-")) {
      const mais = this.ehOperador("+");
      this.pos++;
      const direita = this.produto(ativo);
      valor = mais ? valor + direita : valor - direita;
    }
    return valor;
  }

  private produto(ativo: boolean): number {
    let valor = this.unario(ativo);
    while (this.ehOperador("*") || this.ehOperador("/")) {
      const vezes = this.ehOperador("*");
      this.pos++;
      const direita = this.unario(ativo);
      if (vezes) valor *= direita;
      else if (direita === 0) {
        if (ativo) throw new ErroFormula("Divisão por zero na fórmula");
        valor = 0;
      } else valor /= direita;
    }
    return valor;
  }

  private unario(ativo: boolean): number {
    if (this.ehOperador("-") || this.ehOperador("+")) {
      const menos = this.ehOperador("-");
      this.pos++;
      const valor = this.descer(() => this.unario(ativo));
      return menos ? -valor : valor;
    }
    return this.primario(ativo);
  }

  private primario(ativo: boolean): number {
    const t = this.atual();
    if (t === undefined) throw new ErroFormula("Fórmula incompleta");
    if (t.tipo === "numero") {
      this.pos++;
      return t.valor;
    }
    if (t.tipo === "operador") {
      if (t.texto !== "(") throw new ErroFormula("Fórmula inválida");
      this.pos++;
      const valor = this.expressao(ativo);
      this.fechar();
      return valor;
    }
    this.pos++;
    if (this.ehOperador("(")) {
      this.pos++;
      return t.texto === "se" ? this.chamadaSe(ativo) : this.chamada(t.texto, ativo);
    }
    if (proprio(this.variaveis, t.texto) && typeof this.variaveis[t.texto] === "number") {
      return this.variaveis[t.texto];
    }
    if (ativo) throw new ErroFormula(`Sem valor para "${t.texto}" no laudo`);
    return 0;
  }

  private chamadaSe(ativo: boolean): number {
    let condicao = 0;
    let entao = 0;
    let senao = 0;
    if (!this.ehOperador(")")) {
      condicao = this.expressao(ativo);
      const verdade = condicao !== 0;
      if (this.ehOperador(",")) {
        this.pos++;
        entao = this.expressao(ativo && verdade);
        if (this.ehOperador(",")) {
          this.pos++;
          senao = this.expressao(ativo && !verdade);
        }
      }
    }
    this.fechar();
    return condicao !== 0 ? entao : senao;
  }

  private chamada(nome: string, ativo: boolean): number {
    const argumentos: number[] = [];
    if (!this.ehOperador(")")) {
      argumentos.push(this.expressao(ativo));
      while (this.ehOperador(",")) {
        this.pos++;
        argumentos.push(this.expressao(ativo));
      }
    }
    this.fechar();
    return ativo ? aplicarFuncaoFormula(nome, argumentos) : 0;
  }
}

/** Evaluates a formula over the given variables; throws with a pt-BR message. */
export function avaliarFormula(expressao: string, variaveis: Record<string, number>): number {
  return new Avaliador(lerTokensFormula(expressao), variaveis).avaliar();
}

const FONTES_VARIAVEIS: readonly [string, keyof Parametros][] = [
  ["V", "vPercent"],
  ["T", "t"],
  ["CTC", "t"],
  ["pH", "phCaCl2"],
  ["P", "pMehlich"],
  ["K", "k"],
  ["Ca", "ca"],
  ["Mg", "mg"],
  ["Al", "al"],
  ["HAl", "hAl"],
  ["MO", "mo"],
  ["S", "s"],
  ["B", "b"],
  ["Cu", "cu"],
  ["Fe", "fe"],
  ["Mn", "mn"],
  ["Zn", "zn"],
  ["SB", "sb"],
  ["m", "mPercent"],
  ["argila", "argilaPercent"],
];

/** The variables offered in the formula editor's help, in display order. */
export const VARIAVEIS_FORMULA: readonly { nome: string; desc: string }[] = [
  { nome: "V", desc: "Saturação por bases (%)" },
  { nome: "T", desc: "CTC a pH 7 (cmolc)" },
  { nome: "pH", desc: "pH CaCl₂" },
  { nome: "P", desc: "Fósforo (mg/dm³)" },
  { nome: "K", desc: "Potássio (cmolc)" },
  { nome: "Ca", desc: "Cálcio (cmolc)" },
  { nome: "Mg", desc: "Magnésio (cmolc)" },
  { nome: "m", desc: "Saturação por alumínio (%)" },
  { nome: "B", desc: "Boro (mg/dm³)" },
  { nome: "argila", desc: "Argila (%)" },
  { nome: "Prod", desc: "Produtividade esperada (t/ha)" },
];

/** Binds the formula variables from a sample's surface layer and expected yield. */
export function variaveisDaEntrada(entrada: Entrada): Record<string, number> {
  const variaveis: Record<string, number> = {};
  const superficie = entrada.superficie;
  if (superficie) {
    for (const [nome, chave] of FONTES_VARIAVEIS) {
      const valor = superficie[chave];
      if (typeof valor === "number") variaveis[nome] = valor;
    }
  }
  if (typeof entrada.produtividade === "number") variaveis.Prod = entrada.produtividade;
  return variaveis;
}

/** Dose of a custom-formula product for one sample, in the product's own unit. */
export function recomendarPersonalizada(entrada: Entrada, produto: Produto): Recomendacao {
  const base = { produtoId: produto.id, nome: produto.nome, unidade: produto.unidade };
  const expressao = (produto.expressao ?? "").trim();
  if (!expressao) {
    return {
      ...base,
      dose: 0,
      detalhamento: "Fórmula personalizada sem expressão.",
      avisos: ["Defina a expressão da fórmula personalizada."],
    };
  }
  try {
    const v = avaliarFormula(expressao, variaveisDaEntrada(entrada));
    const dose = Number.isFinite(v) && v > 0 ? v : 0;
    return {
      ...base,
      dose,
      detalhamento: `Fórmula: ${expressao} = ${String(dose)}`,
      avisos: v < 0 ? ["Resultado negativo → 0."] : [],
    };
  } catch (erro) {
    return { ...base, dose: 0, detalhamento: `Fórmula: ${expressao}`, avisos: [mensagemDeErro(erro, "Não foi possível avaliar a fórmula.")] };
  }
}

/** Copies each custom-formula product's expression from the organisation's formulas. */
export function anexarExpressoesFormula(produtos: readonly Produto[], formulas: readonly Formula[]): Produto[] {
  return produtos.map((produto) => {
    if (produto.tipoFormula !== "personalizada" || !produto.formulaId || produto.expressao) return produto;
    const formula = formulas.find((f) => f.id === produto.formulaId);
    return { ...produto, expressao: formula?.expressao ?? "" };
  });
}
