// Actions of any screen shared by the browser flows.
import { join } from "node:path";
import type { Page } from "playwright-core";

/** Picks an option of the select named `rotulo`. */
export async function escolherOpcao(pagina: Page, rotulo: string, opcao: string): Promise<void> {
  await pagina.getByRole("combobox", { name: rotulo }).click();
  await pagina.getByRole("option", { name: opcao, exact: true }).click();
}

/** The file the click downloads, saved in `pasta` (under the tail of its name): its suggested name and path. */
export async function baixarPara(pagina: Page, pasta: string, clicar: () => Promise<void>): Promise<{ nome: string; caminho: string }> {
  const [download] = await Promise.all([pagina.waitForEvent("download"), clicar()]);
  const nome = download.suggestedFilename();
  const caminho = join(pasta, nome.slice(-120));
  await download.saveAs(caminho);
  return { nome, caminho };
}

/**
 * Stores a token pair (keys as the page keeps them) with no screen of the page running: a call
 * a screen still had going would use it, and could renew or drop it, before the page starts again.
 */
export async function guardarPar(pagina: Page, origem: string, par: Record<string, string>): Promise<void> {
  await pagina.goto(origem + "/favicon-32.png");
  await pagina.evaluate((p) => {
    for (const [chave, valor] of Object.entries(p)) localStorage.setItem(chave, valor);
  }, par);
}

/** The stored form of a token pair the service gave. */
export const parGuardado = (t: { accessToken: string; refreshToken: string }) => ({
  "lavrinox.accessToken": t.accessToken,
  "lavrinox.refreshToken": t.refreshToken,
});
