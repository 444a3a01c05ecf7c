// The built page: the scripts loaded on demand for a report take the shared helpers from the main
// script (one copy in the page, the same the editor's map and exports use) and carry none of their own.
import { readFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { DIST } from "./apoio/pagina";


async function script(padrao: RegExp): Promise<{ nome: string; texto: string }> {
  const nome = (await readdir(join(DIST, "assets"))).find((n) => padrao.test(n));
  if (!nome) throw new Error(`sem script ${padrao} no build`);
  return { nome, texto: await readFile(join(DIST, "assets", nome), "utf8") };
}

/** Names each static import of a module takes from the script of the given file name. */
function nomesImportados(texto: string, de: string): string[] {
  const nomes: string[] = [];
  for (const m of texto.matchAll(/import\{([^}]*)\}from"\.\/([^"]+)"/g)) if (m[2] === de) nomes.push(...m[1].split(","));
  return nomes;
}

describe("scripts loaded on demand for the reports", async () => {
  const pagina = await readFile(join(DIST, "index.html"), "utf8");
  const principal = /src="\/assets\/([^"]+\.js)"/.exec(pagina)?.[1] ?? "";
  const textoPrincipal = await readFile(join(DIST, "assets", principal), "utf8");
  // Fingerprints of the helpers: the earth radius of the zone area and the first colour of the dose palette.
  const marcas = ["6371008.8", "r:134,g:239,b:172"];

  test.each([
    // script, names taken from the main script (at least)
    [/^relatorioPdf-[\w-]+\.js$/, 5], // areaZonaHa, lerNumero, criarClassesCor, corDaClasse, PALETA_DOSE_PADRAO
    [/^mapaSatelite-[\w-]+\.js$/, 4], // criarClassesCor, lerNumero, corDaClasse, PALETA_DOSE_PADRAO
    [/^logoRelatorio-[\w-]+\.js$/, 2], // urlLogo, api
  ])("%s takes its helpers from the main script", async (padrao, minimo) => {
    const { texto } = await script(padrao);
    expect(nomesImportados(texto, principal).length).toBeGreaterThanOrEqual(minimo);
    for (const marca of marcas) expect(texto).not.toContain(marca);
  });

  test("the helpers live in the main script", () => {
    for (const marca of marcas) expect(textoPrincipal).toContain(marca);
  });
});

describe("the page's first scripts", async () => {
  const pagina = await readFile(join(DIST, "index.html"), "utf8");
  // The main script and the ones the page preloads with it: what every start loads.
  const iniciais = [...pagina.matchAll(/(?:src|href)="\/assets\/([^"]+\.js)"/g)].map((m) => m[1]);
  const textos = await Promise.all(iniciais.map((n) => readFile(join(DIST, "assets", n), "utf8")));

  test.each([
    ["the coordinate converter (proj4)", "towgs84"],
    ["the KML converter (@tmcw/togeojson)", "GroundOverlay"],
  ])("hold none of %s: it loads with the first file read", async (_nome, marca) => {
    expect(iniciais.length).toBeGreaterThan(0);
    expect(iniciais.filter((_, i) => textos[i].includes(marca))).toEqual([]);
    const { texto } = await script(/^importar-[\w-]+\.js$/);
    expect(texto).toContain(marca);
  });
});
