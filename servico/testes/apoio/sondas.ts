// Probes read off the page's zod rules: for every member of a procedure's input,
// a valid value and the values at and past each bound it declares, plus the
// shapes every rule must answer (absent, null, another type).
import type { ZodTypeAny } from "zod";

export interface Sonda {
  /** What the probe does, for the case's name. */
  rotulo: string;
  /** The whole input: the valid base with one member changed, or no input at all. */
  entrada: () => unknown;
}

const AUSENTE = Symbol("ausente");
type Valor = unknown | typeof AUSENTE;

interface Membro {
  nome: string;
  regra: ZodTypeAny;
}

let sequencia = 0;
/** Texts that must be unique on every call (e-mails). */
const unico = () => `s${process.pid}${Date.now()}${++sequencia}`;

function tipo(r: ZodTypeAny): string {
  return (r._def as { typeName: string }).typeName;
}

/** The rule under optional, default, nullable and refinement wrappers. */
function nucleo(r: ZodTypeAny): ZodTypeAny {
  for (;;) {
    const d = r._def as any;
    switch (tipo(r)) {
      case "ZodOptional":
      case "ZodNullable":
        r = d.innerType;
        break;
      case "ZodDefault":
        r = d.innerType;
        break;
      case "ZodEffects":
        r = d.schema;
        break;
      default:
        return r;
    }
  }
}

function verificacoes(r: ZodTypeAny): { kind: string; value?: any }[] {
  return ((r._def as any).checks ?? []) as { kind: string; value?: any }[];
}

/** Candidate values for one member; the first one its rule accepts is the base. */
function candidatos(r: ZodTypeAny): { rotulo: string; valor: () => Valor }[] {
  const n = nucleo(r);
  const c: { rotulo: string; valor: () => Valor }[] = [];
  const add = (rotulo: string, valor: () => Valor) => c.push({ rotulo, valor });
  switch (tipo(n)) {
    case "ZodString": {
      // Every text is also tried as an e-mail and as a date: the rules that want one say so
      // by refusing the rest.
      add("um texto", () => "Teste de regra");
      add("oito caracteres", () => "abcdefgh");
      add("um e-mail", () => `${unico()}@teste.com.br`);
      add("e-mail em maiúsculas", () => `${unico()}@TESTE.COM.BR`.toUpperCase());
      add("e-mail com brancos em volta", () => `  ${unico()}@teste.com.br `);
      add("e-mail sem arroba", () => `${unico()}.teste.com.br`);
      add("e-mail com um branco no meio", () => `ana ${unico()}@teste.com.br`);
      add("a data 2026-05-10", () => "2026-05-10");
      add("a data 2028-02-29", () => "2028-02-29");
      add("a data 2026-02-29", () => "2026-02-29");
      add("a data 2026-5-10", () => "2026-5-10");
      add("a data 10/05/2026", () => "10/05/2026");
      // Bounds the page may not declare but the service keeps.
      const comprimentos = new Set([0, 1, 2, 40, 41, 200, 201]);
      for (const v of verificacoes(n))
        if ((v.kind === "min" || v.kind === "max" || v.kind === "length") && Number.isFinite(v.value))
          for (const d of [-1, 0, 1]) if (v.value + d >= 0) comprimentos.add(v.value + d);
      for (const k of [...comprimentos].sort((a, b) => a - b)) add(`${k} caracteres`, () => "x".repeat(k));
      add("só brancos", () => "   ");
      add("um espaço sem quebra", () => "\u00a0");
      add("um número", () => 7);
      break;
    }
    case "ZodNumber": {
      const valores = new Set([1, 0, -1, 0.5, 1.5, 1e6, 1e6 + 1]);
      for (const v of verificacoes(n))
        if ((v.kind === "min" || v.kind === "max") && Number.isFinite(v.value)) for (const d of [-1, 0, 1]) valores.add(v.value + d);
      for (const v of valores) add(`o número ${v}`, () => v);
      add("um texto numérico", () => "1");
      break;
    }
    case "ZodBoolean":
      add("true", () => true);
      add("false", () => false);
      add("o texto \"true\"", () => "true");
      add("o número 1", () => 1);
      break;
    case "ZodEnum": {
      const valores = (n._def as any).values as string[];
      for (const v of valores) add(`o valor ${v}`, () => v);
      add("um valor fora da lista", () => "INEXISTENTE");
      add("o primeiro valor em minúsculas", () => valores[0].toLowerCase());
      add("um número", () => 1);
      break;
    }
    case "ZodArray": {
      const d = n._def as any;
      const elementos = candidatos(d.type);
      const base = elementos.find((e) => d.type.safeParse(e.valor()).success) ?? elementos[0];
      add("uma lista vazia", () => []);
      add("uma lista de um", () => [base.valor()]);
      if (d.maxLength) {
        const max = d.maxLength.value as number;
        add(`uma lista de ${max}`, () => Array.from({ length: max }, (_, i) => `${i}`));
        add(`uma lista de ${max + 1}`, () => Array.from({ length: max + 1 }, (_, i) => `${i}`));
      }
      add("uma lista com um texto vazio", () => [""]);
      // Each element's own probes, one at a time inside a list of one.
      for (const e of elementos) if (e.valor() !== AUSENTE) add(`uma lista com ${e.rotulo}`, () => [e.valor()]);
      add("um texto no lugar da lista", () => "a");
      break;
    }
    case "ZodUnknown":
    case "ZodAny":
      add("um objeto vazio", () => ({}));
      add("uma coleção vazia", () => ({ type: "FeatureCollection", features: [] }));
      add("um polígono", () => ({ type: "Polygon", coordinates: [[[-47.9, -15.8], [-47.89, -15.8], [-47.89, -15.79], [-47.9, -15.8]]] }));
      add("uma lista", () => []);
      add("um número", () => 1);
      add("um texto", () => "a");
      break;
    default:
      throw new Error(`regra sem sondas: ${tipo(n)}`);
  }
  add("null", () => null);
  add("ausente", () => AUSENTE);
  return c;
}

function membros(entrada: ZodTypeAny): Membro[] | undefined {
  const n = nucleo(entrada);
  if (tipo(n) !== "ZodObject") return undefined;
  const forma = (n._def as any).shape() as Record<string, ZodTypeAny>;
  return Object.entries(forma).map(([nome, regra]) => ({ nome, regra }));
}

function montar(base: Record<string, () => Valor>, nome?: string, valor?: () => Valor): Record<string, unknown> {
  const o: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(base)) {
    const x = k === nome ? valor!() : v();
    if (x !== AUSENTE) o[k] = x;
  }
  return o;
}

/** Every probe of one procedure's input. */
export function sondasDaEntrada(entrada: ZodTypeAny | undefined): Sonda[] {
  if (!entrada) return [];
  const lista = membros(entrada);
  if (!lista) throw new Error("entrada que não é um objeto");
  const base: Record<string, () => Valor> = {};
  const porMembro = new Map<string, { rotulo: string; valor: () => Valor }[]>();
  for (const { nome, regra } of lista) {
    const c = candidatos(regra);
    porMembro.set(nome, c);
    const aceito = c.find((x) => {
      const v = x.valor();
      return v !== AUSENTE && regra.safeParse(v).success;
    });
    if (!aceito) throw new Error(`sem valor válido para ${nome}`);
    base[nome] = aceito.valor;
  }
  const sondas: Sonda[] = [{ rotulo: "a entrada válida", entrada: () => montar(base) }];
  if (entrada.safeParse(undefined).success) sondas.push({ rotulo: "sem entrada", entrada: () => undefined });
  for (const { nome } of lista)
    for (const { rotulo, valor } of porMembro.get(nome)!)
      sondas.push({ rotulo: `${nome}: ${rotulo}`, entrada: () => montar(base, nome, valor) });
  return sondas;
}
