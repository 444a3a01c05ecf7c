// The worker that unites zone outlines off the page's thread: one request, one answer.
import { unirPoligonos, type CelulaGrade } from "./grade";
import { desembalar, type PedidoUniao, type RespostaUniao } from "./embalagemUniao";
import { Falha } from "../app/comum/falha";

const escopo = self as unknown as { onmessage: ((e: MessageEvent<PedidoUniao>) => void) | null; postMessage(r: RespostaUniao): void };

escopo.onmessage = ({ data: { id, ...embalados } }) => {
  let uniao: CelulaGrade | null;
  try {
    uniao = unirPoligonos(desembalar(embalados));
  } catch (erro) {
    const causa = erro instanceof Error ? erro.cause : undefined;
    escopo.postMessage({
      id,
      erro: erro instanceof Error ? erro.message : String(erro),
      nossa: erro instanceof Falha,
      causa: causa === undefined ? undefined : String(causa),
    });
    return;
  }
  escopo.postMessage({ id, uniao });
};
