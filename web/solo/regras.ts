import { fixo, num, valorSolo } from "./numeros";
import { TIPOS_FORMULA } from "./tiposFormula";
import type { Entrada, Produto, TipoFormula } from "./tipos";

/** What a built-in rule gives: a dose in kg/ha, its memory and its warnings. */
export interface ResultadoRegra {
  dose: number;
  detalhamento: string;
  avisos: string[];
}

type Regra = (entrada: Entrada, parametro: (chave: string) => number) => ResultadoRegra;

/** Clay of a sample: the surface layer's, else the subsoil's. */
export function argilaDaEntrada(entrada: Entrada): number | undefined {
  const sup = entrada.superficie?.argilaPercent;
  if (valorSolo(sup)) return sup;
  const sub = entrada.subsolo?.argilaPercent;
  return valorSolo(sub) ? sub : undefined;
}

const sem = (detalhamento: string, ...avisos: string[]): ResultadoRegra => ({ dose: 0, detalhamento, avisos });

const calcarioSaturacao: Regra = (entrada, parametro) => {
  const v2 = parametro("v2");
  const prnt = parametro("prnt");
  const max = parametro("doseMax");
  const v1 = entrada.superficie?.vPercent;
  const t = entrada.superficie?.t;
  if (!valorSolo(v1) || !valorSolo(t)) {
    return sem(
      "Sem V% ou CTC (T) na camada 0–20 cm — cálculo não realizado.",
      "Faltam V% e/ou CTC (0–20 cm) para calcular calcário.",
    );
  }
  if (!(prnt > 0)) {
    return sem("PRNT inválido (informe o PRNT do calcário).", "Informe um PRNT maior que zero para o calcário.");
  }
  const nc = Math.max(0, ((v2 - v1) * t) / 100);
  const ncAj = nc / (prnt / 100);
  let dose = Math.round(ncAj * 1000);
  const avisos: string[] = [];
  if (dose > max) {
    avisos.push(`Dose limitada ao teto de ${num(max)} kg/ha.`);
    dose = max;
  }
  return {
    dose,
    detalhamento:
      `NC = (V2−V1)·T/100 = (${num(v2)}−${num(v1)})·${num(t)}/100 = ${fixo(nc, 2)} t/ha; ` +
      `ajuste PRNT ${num(prnt)}% → ${fixo(ncAj, 2)} t/ha (${num(dose)} kg/ha).`,
    avisos,
  };
};

const gessoSubsolo: Regra = (entrada, parametro) => {
  const limiteM = parametro("limiteM");
  const limiteCa = parametro("limiteCa");
  const fator = parametro("fatorArgila");
  const doseFixa = parametro("doseFixa");
  const sub = entrada.subsolo;
  if (!sub) {
    return sem(
      "Sem dados de subsolo (20–40 cm) — gesso não avaliado.",
      "Faltam dados de subsolo (20–40 cm) para avaliar gesso.",
    );
  }
  const criterios: string[] = [];
  const avisos: string[] = [];
  const m = sub.mPercent;
  const ca = sub.ca;
  if (valorSolo(m) && m > limiteM) criterios.push(`m%=${num(m)} > ${num(limiteM)}`);
  if (valorSolo(ca) && ca < limiteCa) criterios.push(`Ca=${num(ca)} < ${num(limiteCa)}`);
  if (!valorSolo(m) && !valorSolo(ca)) {
    avisos.push("Sem m% e Ca no subsolo — critério de gesso não pôde ser avaliado.");
  }
  if (criterios.length === 0) return { dose: 0, detalhamento: "Critério de subsolo não indica gesso.", avisos };
  const c = criterios.join("; ");
  const argila = argilaDaEntrada(entrada);
  if (argila !== undefined) {
    const dose = Math.round(fator * argila);
    return {
      dose,
      detalhamento: `Indicado (${c}); dose = ${num(fator)}·argila(${num(argila)}%) = ${num(dose)} kg/ha.`,
      avisos: [],
    };
  }
  return {
    dose: doseFixa,
    detalhamento: `Indicado (${c}), mas sem argila; dose fixa = ${num(doseFixa)} kg/ha.`,
    avisos: [
      "Gesso indicado, mas sem teor de argila no laudo. Informe a argila para dimensionar a dose (usando dose fixa por ora).",
    ],
  };
};

const reposicaoK: Regra = (entrada, parametro) => {
  const kAlvo = parametro("kAlvo");
  const fator = parametro("fator");
  const teor = parametro("teor");
  const k = entrada.superficie?.k;
  if (!valorSolo(k)) return sem("Sem K (0–20 cm) — KCl não calculado.", "Falta K (0–20 cm) para calcular KCl.");
  const deltaK = Math.max(0, kAlvo - k);
  if (deltaK === 0) return sem(`K=${num(k)} ≥ alvo ${num(kAlvo)} cmolc/dm³ — sem necessidade.`);
  if (!(teor > 0)) {
    return sem(
      "Teor de K2O do produto inválido (informe a fração de K2O, ex.: 0.6).",
      "Informe o teor de K2O do produto como fração maior que zero.",
    );
  }
  const k2o = deltaK * fator;
  const dose = Math.round(k2o / teor);
  return {
    dose,
    detalhamento:
      `ΔK = ${num(kAlvo)}−${num(k)} = ${fixo(deltaK, 2)} cmolc/dm³ → ` +
      `${fixo(k2o, 0)} kg K2O/ha ÷ ${num(teor)} = ${num(dose)} kg KCl/ha.`,
    avisos: [],
  };
};

const nivelCritico: Regra = (entrada, parametro) => {
  const pCritico = parametro("pCritico");
  const doseBase = parametro("doseBase");
  const p = entrada.superficie?.pMehlich;
  if (!valorSolo(p)) {
    return sem("Sem P Mehlich (0–20 cm) — MAP não calculado.", "Falta P Mehlich (0–20 cm) para calcular MAP.");
  }
  const avisos = ["Modelo simplificado de MAP: validar nível crítico (varia por classe de argila) e a dose de plantio."];
  if (argilaDaEntrada(entrada) === undefined) {
    avisos.push("Sem teor de argila: usando nível crítico único (idealmente varia por classe de argila).");
  }
  if (p >= pCritico) {
    return { dose: 0, detalhamento: `P=${num(p)} ≥ crítico ${num(pCritico)} mg/dm³ — sem MAP de correção.`, avisos };
  }
  return {
    dose: doseBase,
    detalhamento: `P=${num(p)} < crítico ${num(pCritico)} mg/dm³ → dose base ${num(doseBase)} kg/ha de MAP.`,
    avisos,
  };
};

const limiarBoro: Regra = (entrada, parametro) => {
  const critico = parametro("critico");
  const dose = parametro("dose");
  const b = entrada.superficie?.b;
  if (!valorSolo(b)) return sem("Sem B (0–20 cm) — ulexita não calculada.", "Falta B (0–20 cm) para calcular ulexita.");
  if (b < critico) {
    return { dose, detalhamento: `B=${num(b)} < crítico ${num(critico)} mg/dm³ → ${num(dose)} kg/ha de ulexita.`, avisos: [] };
  }
  return sem(`B=${num(b)} ≥ crítico ${num(critico)} mg/dm³ — sem necessidade.`);
};

const manutencao: Regra = (entrada, parametro) => {
  const exportacao = parametro("exportacao");
  const teor = parametro("teor");
  const produtividade = valorSolo(entrada.produtividade) ? entrada.produtividade : 0;
  if (produtividade <= 0) {
    return sem(
      "Manutenção por produtividade: informe a produtividade esperada (t/ha) na análise.",
      "Sem produtividade esperada — defina na análise.",
    );
  }
  if (!(teor > 0)) {
    return sem("Teor do produto inválido (informe o % do nutriente).", "Informe o teor (%) do nutriente no produto.");
  }
  const n = produtividade * exportacao;
  const dose = Math.round(n / (teor / 100));
  return {
    dose,
    detalhamento:
      `Manutenção: ${num(produtividade)} t/ha × ${num(exportacao)} kg/t = ${fixo(n, 0)} kg/ha do nutriente; ` +
      `÷ teor ${num(teor)}% = ${num(dose)} kg/ha de produto.`,
    avisos: [],
  };
};

const doseFixa: Regra = (_entrada, parametro) => {
  const dose = parametro("dose");
  return { dose, detalhamento: `Dose fixa de ${num(dose)} kg/ha.`, avisos: [] };
};

const REGRAS: Readonly<Record<Exclude<TipoFormula, "personalizada">, Regra>> = {
  calcario_saturacao: calcarioSaturacao,
  gesso_subsolo: gessoSubsolo,
  reposicao_k: reposicaoK,
  nivel_critico: nivelCritico,
  limiar_boro: limiarBoro,
  manutencao,
  dose_fixa: doseFixa,
};

/** Runs a built-in rule with the product's parameters; defaults fill only absent keys. */
export function aplicarRegra(
  tipo: Exclude<TipoFormula, "personalizada">,
  entrada: Entrada,
  produto: Produto,
): ResultadoRegra {
  const params = produto.params ?? {};
  const parametro = (chave: string): number => {
    const valor = Object.prototype.hasOwnProperty.call(params, chave) ? params[chave] : undefined;
    if (typeof valor === "number") return valor;
    return TIPOS_FORMULA[tipo].parametros.find((p) => p.chave === chave)?.padrao ?? 0;
  };
  return REGRAS[tipo](entrada, parametro);
}
