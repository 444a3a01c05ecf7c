import { afterEach, describe, expect, it, vi } from "vitest";
import { criarTrabalhadorPdf, falhaDoTrabalhador, instalarIteradorStream } from "./trabalhadorPdf";

class WorkerFalso {
  static criados: WorkerFalso[] = [];
  static recusar: (url: string) => boolean = () => false;
  ouvintes: Record<string, (() => void)[]> = {};
  constructor(
    readonly url: string,
    readonly opcoes?: WorkerOptions,
  ) {
    if (WorkerFalso.recusar(url)) throw new Error("recusado");
    WorkerFalso.criados.push(this);
  }
  addEventListener(tipo: string, ouvinte: () => void) {
    (this.ouvintes[tipo] ??= []).push(ouvinte);
  }
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  WorkerFalso.criados = [];
  WorkerFalso.recusar = () => false;
});

describe("criarTrabalhadorPdf", () => {
  it("creates a module worker from a Blob URL revoked right after, and again on error", async () => {
    vi.stubGlobal("Worker", WorkerFalso);
    const blobs: Blob[] = [];
    vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      blobs.push(blob as Blob);
      return "blob:falso/1";
    });
    const revogar = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});

    const worker = criarTrabalhadorPdf("export const x = 'ç';") as unknown as WorkerFalso;
    expect(worker.url).toBe("blob:falso/1");
    expect(worker.opcoes).toEqual({ type: "module" });
    expect(blobs[0].type).toBe("text/javascript;charset=utf-8");
    expect(await blobs[0].text()).toBe("export const x = 'ç';");
    expect(revogar).toHaveBeenCalledTimes(1);
    worker.ouvintes.error.forEach((f) => f());
    expect(revogar).toHaveBeenCalledTimes(2);
    expect(revogar).toHaveBeenLastCalledWith("blob:falso/1");
  });

  it("falls back to a base64 data URL when the Blob URL cannot be used", () => {
    vi.stubGlobal("Worker", WorkerFalso);
    vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:falso/2");
    vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    WorkerFalso.recusar = (url) => url.startsWith("blob:");
    const worker = criarTrabalhadorPdf("export const x = 'ç';") as unknown as WorkerFalso;
    expect(worker.opcoes).toEqual({ type: "module" });
    const [prefixo, dados] = worker.url.split(",");
    expect(prefixo).toBe("data:text/javascript;base64");
    expect(Buffer.from(dados, "base64").toString("utf8")).toBe("export const x = 'ç';");
  });
});

describe("instalarIteradorStream", () => {
  function streamSemIterador(pedacos: unknown[], falhaNo?: number) {
    let lido = 0;
    const estado = { travado: false };
    class StreamFalso {
      getReader() {
        estado.travado = true;
        return {
          read: async () => {
            if (lido === falhaNo) throw new Error("falha de leitura");
            return lido < pedacos.length ? { done: false, value: pedacos[lido++] } : { done: true, value: undefined };
          },
          releaseLock: () => {
            estado.travado = false;
          },
        };
      }
    }
    instalarIteradorStream(StreamFalso.prototype);
    return { stream: new StreamFalso() as unknown as AsyncIterable<unknown>, estado };
  }

  it("iterates the chunks and releases the lock at the end", async () => {
    const { stream, estado } = streamSemIterador(["a", "b"]);
    const lidos: unknown[] = [];
    for await (const pedaco of stream) lidos.push(pedaco);
    expect(lidos).toEqual(["a", "b"]);
    expect(estado.travado).toBe(false);
  });

  it("releases the lock on early stop and passes read failures on", async () => {
    const { stream, estado } = streamSemIterador(["a", "b", "c"]);
    for await (const pedaco of stream) {
      expect(pedaco).toBe("a");
      break;
    }
    expect(estado.travado).toBe(false);
    const iterador = stream[Symbol.asyncIterator]();
    expect(await iterador.return?.("fim")).toEqual({ done: true, value: "fim" });

    const falho = streamSemIterador(["a"], 1);
    const lidos: unknown[] = [];
    await expect(
      (async () => {
        for await (const pedaco of falho.stream) lidos.push(pedaco);
      })(),
    ).rejects.toThrow("falha de leitura");
    expect(lidos).toEqual(["a"]);
    expect(falho.estado.travado).toBe(false);
  });

  it("leaves a stream that already iterates alone", () => {
    const proprio = async function* () {};
    class ComIterador {
      getReader() {}
      [Symbol.asyncIterator] = proprio;
    }
    instalarIteradorStream(ComIterador.prototype);
    expect(new ComIterador()[Symbol.asyncIterator]).toBe(proprio);
  });
});

describe("falhaDoTrabalhador", () => {
  it("rejects with a pt-BR error once the worker reports an error", async () => {
    const worker = new WorkerFalso("blob:x");
    const falha = falhaDoTrabalhador(worker as unknown as Worker);
    const resultado = Promise.race([falha, new Promise((ok) => setTimeout(() => ok("pendente"), 20))]);
    expect(await resultado).toBe("pendente");
    worker.ouvintes.error.forEach((f) => f());
    await expect(falha).rejects.toThrow(
      "O leitor de PDF não pôde ser iniciado ou parou de funcionar. Recarregue a página.",
    );
  });
});
