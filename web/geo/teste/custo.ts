// Time and memory a step costs, for tests of the caps on what a file may hold.

/**
 * Milliseconds `passo` takes and the largest growth of the process's resident memory, in MB,
 * sampled every few milliseconds and once at the end (work that never yields is seen there).
 */
export async function medirCusto(passo: () => Promise<unknown>): Promise<{ ms: number; mb: number }> {
  const antes = process.memoryUsage().rss;
  let pico = antes;
  const amostrar = () => (pico = Math.max(pico, process.memoryUsage().rss));
  const relogio = setInterval(amostrar, 5);
  const inicio = performance.now();
  try {
    await passo();
  } finally {
    clearInterval(relogio);
  }
  const ms = performance.now() - inicio;
  amostrar();
  return { ms, mb: (pico - antes) / 2 ** 20 };
}
