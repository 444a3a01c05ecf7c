// `unirPoligonos` in a worker, so that uniting thousands of zones never holds the page; where
// the platform has no workers, or the worker cannot start, it runs on the page as before.
import { embalar, type PedidoUniao, type RespostaUniao } from "./embalagemUniao";
import { unirPoligonos, type CelulaGrade } from "./grade";
import { Falha } from "../app/comum/falha";

interface Pendente {
  poligonos: CelulaGrade[];
  ok(uniao: CelulaGrade | null): void;
  falha(erro: Error): void;
}

const pendentes = new Map<number, Pendente>();
let proximoId = 0;
// Made at the first union; null once workers proved unavailable.
let trabalhador: Worker | null | undefined;

function naPagina(p: Pendente): void {
  try {
    p.ok(unirPoligonos(p.poligonos));
  } catch (erro) {
    p.falha(erro as Error);
  }
}

/** A worker that fails to load or dies: what it was given is united here, and later unions too. */
function desistir(): void {
  trabalhador?.terminate();
  trabalhador = null;
  const restantes = [...pendentes.values()];
  pendentes.clear();
  restantes.forEach(naPagina);
}

function iniciar(): Worker | null {
  if (trabalhador !== undefined) return trabalhador;
  if (typeof Worker !== "function") return (trabalhador = null);
  try {
    trabalhador = new Worker(new URL("./trabalhadorUniao.ts", import.meta.url), { type: "module" });
  } catch {
    return (trabalhador = null);
  }
  trabalhador.onmessage = ({ data }: MessageEvent<RespostaUniao>) => {
    const p = pendentes.get(data.id);
    pendentes.delete(data.id);
    if (!p) return;
    if ("erro" in data) {
      const opcoes = data.causa === undefined ? undefined : { cause: new Error(data.causa) };
      p.falha(data.nossa ? new Falha(data.erro, opcoes) : new Error(data.erro, opcoes));
    } else p.ok(data.uniao);
  };
  trabalhador.onerror = desistir;
  trabalhador.onmessageerror = desistir;
  return trabalhador;
}

/** What `unirPoligonos` gives (or throws), computed off the page's thread. */
export function unirPoligonosForaDaPagina(poligonos: CelulaGrade[]): Promise<CelulaGrade | null> {
  return new Promise((ok, falha) => {
    const p: Pendente = { poligonos, ok, falha };
    // Nothing to compute for fewer than two, and a list of one gives back that very feature.
    const w = poligonos.length < 2 ? null : iniciar();
    if (!w) return naPagina(p);
    const id = ++proximoId;
    pendentes.set(id, p);
    try {
      const pedido: PedidoUniao = { id, ...embalar(poligonos) };
      w.postMessage(pedido, [pedido.formas.buffer, pedido.numeros.buffer]);
    } catch {
      pendentes.delete(id);
      naPagina(p);
    }
  });
}
