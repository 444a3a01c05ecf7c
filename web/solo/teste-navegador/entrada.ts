// Test page: reads a soil-report PDF handed over as bytes with the real reader and its worker.
import { GlobalWorkerOptions } from "pdfjs-dist";
import { lerLaudoPdf } from "../leitoresLaudo";
import { configurarLeitorPdf, extrairLinhasPdf } from "../pdf";

declare global {
  interface Window {
    lerLaudoDeBytes(bytes: number[]): Promise<unknown>;
    portaDoTrabalhador(): boolean;
  }
}

const trabalhador = configurarLeitorPdf();

window.lerLaudoDeBytes = async (bytes) => {
  try {
    return { laudo: lerLaudoPdf(await extrairLinhasPdf(new Uint8Array(bytes))) };
  } catch (erro) {
    return { erro: { nome: (erro as Error).name, mensagem: (erro as Error).message } };
  }
};
window.portaDoTrabalhador = () => GlobalWorkerOptions.workerPort === trabalhador;
document.body.dataset.pronto = "sim";
