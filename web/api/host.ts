// The desktop host, when the page runs in its window: the command bridge it offers to the
// program's own page and the events it sends back. Absent in a plain browser.
import { Falha } from "../app/comum/falha";

interface Ponte {
  invoke(comando: string, argumentos?: unknown): Promise<unknown>;
}

const ponte = (): Ponte | null => (globalThis as { __LAVRINOX__?: Ponte }).__LAVRINOX__ ?? null;

/** Whether the page runs in the desktop window. */
export const noHost = (): boolean => ponte() !== null;

/** A download as the host reports it: where it was saved, or that it was not. */
export interface DownloadSalvo {
  ok: boolean;
  /** The name the page suggested. */
  sugerido: string;
  /** The name it was saved under (the host never replaces a file: "mapa (1).kmz"). */
  nome: string;
  pasta: string;
}

export const EVENTO_DOWNLOAD = "lavrinox:download";

const lido = (v: unknown): DownloadSalvo | null => {
  const d = v as Partial<DownloadSalvo> | null;
  return d && typeof d.ok === "boolean" && typeof d.nome === "string" && typeof d.pasta === "string" && typeof d.sugerido === "string"
    ? { ok: d.ok, sugerido: d.sugerido, nome: d.nome, pasta: d.pasta }
    : null;
};

/**
 * The host's report of the download the page just started under `sugerido` (the oldest waiting
 * one when no name matches), or null when none comes within `prazoMs`.
 */
export function esperarDownload(sugerido: string, prazoMs: number): Promise<DownloadSalvo | null> {
  return new Promise((ok) => {
    const espera = { sugerido, ok };
    esperas.push(espera);
    ouvir();
    setTimeout(() => {
      const i = esperas.indexOf(espera);
      if (i < 0) return;
      esperas.splice(i, 1);
      ok(null);
    }, prazoMs);
  });
}

const esperas: { sugerido: string; ok: (d: DownloadSalvo | null) => void }[] = [];
let ouvindo = false;

function ouvir() {
  if (ouvindo) return;
  ouvindo = true;
  addEventListener(EVENTO_DOWNLOAD, (e) => {
    const d = lido((e as CustomEvent).detail);
    if (!d || esperas.length === 0) return;
    const i = Math.max(0, esperas.findIndex((w) => w.sugerido === d.sugerido));
    esperas.splice(i, 1)[0].ok(d);
  });
}

/**
 * Opens the folder the host saves downloads in, with the user's file manager. A refusal carries
 * the host's own pt-BR reason (the folder it could not open), the bridge's error kept as cause.
 */
export async function abrirPastaDownloads(): Promise<void> {
  const p = ponte();
  if (!p) throw new Falha("A pasta de downloads só pode ser aberta no aplicativo Lavrinox.");
  try {
    await p.invoke("plugin:downloads|open_folder");
  } catch (erro) {
    // Anything else than the bridge's error has no text for the user ("Erro inesperado").
    throw new Falha(erro instanceof Error ? erro.message : "", { cause: erro });
  }
}
