import { textos } from "../app/textos/textos";
import { Card, CardContent } from "../app/ui";
import { FORMULAS_EXEMPLO } from "./catalogo";
import { VARIAVEIS_FORMULA } from "./formula";

const OPERADORES: readonly [string, string][] = [
  ["+ - * /", "somar, subtrair, multiplicar, dividir"],
  ["( )", "agrupar (faz primeiro o que está dentro)"],
  ["< > <= >= == !=", "comparações (menor, maior, igual…)"],
];

const FUNCOES: readonly [string, string][] = [
  ["se(condição, a, b)", "se a condição for verdadeira usa a, senão b"],
  ["min(a, b) / max(a, b)", "o menor / o maior valor"],
  ["abs(x)", "valor sem sinal"],
  ["round(x)", "arredonda para inteiro"],
];

function Linhas({ linhas }: { linhas: readonly [string, string][] }) {
  return (
    <ul className="space-y-1 text-sm">
      {linhas.map(([codigo, texto]) => (
        <li key={codigo}>
          <code className="rounded bg-card px-1.5 py-0.5 text-xs">{codigo}</code> — {texto}
        </li>
      ))}
    </ul>
  );
}

/** How to write a custom formula: variables, operators, functions and the examples. */
export function AjudaFormulas() {
  return (
    <Card className="border-primary/30 bg-primary/5">
      <CardContent className="space-y-4 p-5">
        <p className="text-sm">{textos.fmAjudaIntro}</p>
        <div className="space-y-2">
          <h3 className="text-sm font-semibold">{textos.fmAjudaVariaveis}</h3>
          <ul className="grid gap-1 text-sm sm:grid-cols-2">
            {VARIAVEIS_FORMULA.map((v) => (
              <li key={v.nome}>
                <code className="rounded bg-card px-1.5 py-0.5 text-xs">{v.nome}</code> — {v.desc}
              </li>
            ))}
          </ul>
        </div>
        <div className="space-y-2">
          <h3 className="text-sm font-semibold">{textos.fmAjudaOperadores}</h3>
          <Linhas linhas={OPERADORES} />
        </div>
        <div className="space-y-2">
          <h3 className="text-sm font-semibold">{textos.fmAjudaFuncoes}</h3>
          <Linhas linhas={FUNCOES} />
        </div>
        <div className="space-y-2">
          <h3 className="text-sm font-semibold">{textos.fmAjudaExemplos}</h3>
          <ul className="space-y-2 text-sm">
            {FORMULAS_EXEMPLO.map((f) => (
              <li key={f.id}>
                {f.nome}
                <br />
                <code className="text-xs">{f.expressao}</code>
              </li>
            ))}
          </ul>
        </div>
      </CardContent>
    </Card>
  );
}
