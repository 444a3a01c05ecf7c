import { spawn, type ChildProcess } from "node:child_process";

export interface Tela {
  /** Value for DISPLAY, e.g. ":17". */
  display: string;
  fechar(): Promise<void>;
}

/**
 * A private virtual X display. Xvfb picks a free display number itself and reports it
 * (-displayfd), so suites running side by side never race for one as `xvfb-run -a` does.
 */
export async function abrirTela(largura = 1600, altura = 1000): Promise<Tela> {
  const xvfb: ChildProcess = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", `${largura}x${altura}x24`, "-nolisten", "tcp", "-noreset"],
    { stdio: ["ignore", "ignore", "pipe", "pipe"] },
  );
  let erros = "";
  xvfb.stderr!.on("data", (d: Buffer) => (erros += d.toString()));
  const numero = await new Promise<string>((ok, falha) => {
    let texto = "";
    const canal = xvfb.stdio[3] as NodeJS.ReadableStream;
    canal.on("data", (d: Buffer) => {
      texto += d.toString();
      if (texto.includes("\n")) ok(texto.trim());
    });
    xvfb.once("error", falha);
    xvfb.once("exit", (codigo) => falha(new Error(`Xvfb terminou com ${codigo}: ${erros}`)));
  });
  xvfb.removeAllListeners("exit");
  return {
    display: ":" + numero,
    async fechar() {
      if (xvfb.exitCode !== null || xvfb.signalCode !== null) return;
      const fim = new Promise((ok) => xvfb.once("exit", ok));
      xvfb.kill("SIGTERM");
      await fim;
    },
  };
}
