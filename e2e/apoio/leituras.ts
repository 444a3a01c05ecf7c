// Readings of any screen shared by the browser flows.
import type { Locator, Page } from "playwright-core";

export const toast = (pagina: Page, texto: string | RegExp): Locator =>
  pagina.locator("[data-sonner-toast]").filter({ hasText: texto });

/** Texts of the toasts on screen now. */
export const toasts = (pagina: Page): Promise<string[]> => pagina.locator("[data-sonner-toast]").allInnerTexts();

/** Waits until no animation of the page is running (dialogs and menus settled). */
export const semAnimacoes = (pagina: Page): Promise<void> =>
  pagina.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running")).then(() => {});

/** The route the page shows, from its hash (without the query). */
export const rotaAtual = (pagina: Page): string =>
  decodeURIComponent(new URL(pagina.url()).hash.replace(/^#/, "").split("?")[0]);

/** Waits for the signed-in shell (its header's Sair); a failure says what the page shows instead. */
export async function esperarShell(pagina: Page, prazo?: number): Promise<void> {
  try {
    await pagina.locator("header").getByRole("button", { name: "Sair" }).waitFor(prazo === undefined ? {} : { timeout: prazo });
  } catch (e) {
    const tela = await pagina.locator("body").innerText({ timeout: 1000 }).catch(() => "(sem texto)");
    throw new Error(`o shell não apareceu em ${pagina.url()}; a tela mostra: ${tela.replace(/\s+/g, " ").slice(0, 400)}`, { cause: e });
  }
}
