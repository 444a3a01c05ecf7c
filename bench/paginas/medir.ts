// Timing helpers of the page benchmarks.
export const RODADAS = Number(process.env.RODADAS ?? 7);

export interface Figura {
  mediana: number;
  min: number;
  max: number;
}

export function resumir(tempos: number[]): Figura {
  const t = tempos.slice().sort((a, b) => a - b);
  return { mediana: t[Math.floor((t.length - 1) / 2)], min: t[0], max: t[t.length - 1] };
}

export const ms = (f: Figura) => `mediana ${f.mediana.toFixed(0)} ms (mín ${f.min.toFixed(0)}, máx ${f.max.toFixed(0)})`;

export async function cronometrar(rodadas: number, passo: () => Promise<number>): Promise<Figura> {
  const tempos: number[] = [];
  for (let i = 0; i < rodadas; i++) tempos.push(await passo());
  return resumir(tempos);
}

/** Prints one figure line in the form the bench runner keeps. */
export const linha = (texto: string) => console.log("  " + texto);

/** Chromium asks for these encodings; the service's answer time depends on the one it picks. */
export const COMO_O_NAVEGADOR = "gzip, deflate, br, zstd";

/** One query to the service over plain fetch, asking for the given encodings; answers its data. */
export async function consulta<T = any>(base: string, token: string, proc: string, input: unknown, codificacao = "identity"): Promise<T> {
  const r = await fetch(`${base}/trpc/${proc}?input=${encodeURIComponent(JSON.stringify(input))}`, {
    headers: { authorization: "Bearer " + token, "accept-encoding": codificacao },
  });
  return (await r.json()).result.data as T;
}
