// Folders depend downward, in the order of the page's subsystems: a module imports from its own
// level and from levels below it, never from one above; folders on one level do not lean on each
// other both ways; the reports are reached only through their loaders. Tests may reach anywhere.
import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, test } from "vitest";

const RAIZ = fileURLToPath(new URL(".", import.meta.url));

/** The level of each part of the tree; the longest prefix that names a module wins. */
const NIVEIS: [prefixo: string, nivel: number][] = [
  // The kit, the texts, the theme and the shared page parts: below everything.
  ["app/", 0],
  ["api/", 1],
  ["geo/", 1],
  ["solo/", 2],
  ["zonas/", 3],
  ["analises/", 4],
  // The reports load on demand; their loaders and their input types are all the others see.
  ["relatorios/", 5],
  ["relatorios/carregar.ts", 1],
  ["relatorios/exportarEvolucao.ts", 1],
  ["relatorios/tipos.ts", 1],
  ["cadastro/", 6],
  ["admin/", 6],
  // The route table, the shell and the screens around them stand on every folder.
  ["app/rotas.tsx", 7],
  ["app/RotasAplicacao.tsx", 7],
  ["app/Aplicacao.tsx", 7],
  ["app/main.tsx", 7],
  ["app/shell/", 7],
  ["app/login/", 7],
  ["app/paginas/", 7],
  ["app/perfil/", 7],
];

/** Folders whose modules reach the page only through `import()`, but for their level-1 loaders. */
const SOB_DEMANDA = ["relatorios"];
/** The modules that carry the file importers' libraries: only `import()` reaches them, from outside. */
const IMPORTADORES = ["geo/importar.ts", "geo/prj.ts"];
const PACOTES_DOS_IMPORTADORES = ["proj4", "@tmcw/togeojson"];

function nivel(arquivo: string): number {
  let melhor: [string, number] | undefined;
  for (const n of NIVEIS) if (arquivo.startsWith(n[0]) && (!melhor || n[0].length > melhor[0].length)) melhor = n;
  if (!melhor) throw new Error(`módulo fora das camadas: ${arquivo}`);
  return melhor[1];
}

const pasta = (arquivo: string) => arquivo.split("/")[0];
const ehTeste = (arquivo: string) => /\.test\.tsx?$/.test(arquivo) || arquivo.split("/").includes("teste") || arquivo.split("/").includes("teste-navegador");

type Importacao = [de: string, para: string];

/** Every way the given static imports break the layering, one line each. */
function infracoes(importacoes: readonly Importacao[]): string[] {
  const achadas: string[] = [];
  const entrePastas = new Set<string>();
  for (const [de, para] of importacoes) {
    if (PACOTES_DOS_IMPORTADORES.includes(para)) {
      if (!IMPORTADORES.includes(de)) achadas.push(`${de} → ${para} (carrega sob demanda)`);
      continue;
    }
    if (nivel(para) > nivel(de)) achadas.push(`${de} → ${para} (sobe)`);
    else if (pasta(para) !== pasta(de) && SOB_DEMANDA.includes(pasta(para)) && nivel(para) > 1) achadas.push(`${de} → ${para} (carrega sob demanda)`);
    else if (IMPORTADORES.includes(para) && !IMPORTADORES.includes(de)) achadas.push(`${de} → ${para} (carrega sob demanda)`);
    if (pasta(para) !== pasta(de) && nivel(para) === nivel(de)) entrePastas.add(`${pasta(de)} → ${pasta(para)}`);
  }
  for (const par of entrePastas) {
    const [a, b] = par.split(" → ");
    if (a < b && entrePastas.has(`${b} → ${a}`)) achadas.push(`${a} ↔ ${b} (mesmo nível, nos dois sentidos)`);
  }
  return achadas;
}

function modulos(dir = RAIZ): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) return e.name === "node_modules" ? [] : modulos(p);
    return /\.tsx?$/.test(e.name) && !e.name.endsWith(".d.ts") ? [path.relative(RAIZ, p)] : [];
  });
}

/** The relative modules a file imports statically (types included; `import()` is on demand), and the importers' packages. */
function importacoes(arquivo: string): string[] {
  const texto = readFileSync(path.join(RAIZ, arquivo), "utf8");
  const alvos: string[] = [];
  for (const m of texto.matchAll(/^\s*(?:import|export)\s[^;]*?\sfrom\s*["']([^"']+)["']|^\s*import\s*["']([^"']+)["']/gm)) {
    const alvo = m[1] ?? m[2];
    if (alvo.startsWith(".")) alvos.push(path.relative(RAIZ, path.resolve(path.dirname(path.join(RAIZ, arquivo)), alvo)));
    else if (PACOTES_DOS_IMPORTADORES.includes(alvo)) alvos.push(alvo);
  }
  return alvos;
}

/** The file an import names: with its extension, or the folder's index. */
function resolver(alvo: string, existentes: Set<string>): string {
  for (const c of [alvo, `${alvo}.ts`, `${alvo}.tsx`, `${alvo}/index.ts`, `${alvo}/index.tsx`]) if (existentes.has(c)) return c;
  return alvo;
}

describe("the page's folders depend downward", () => {
  test.each<[string, Importacao[], string[]]>([
    ["down, and within a level", [["zonas/a.ts", "geo/b.ts"], ["solo/a.ts", "solo/b.ts"], ["cadastro/a.ts", "app/comum/b.ts"]], []],
    ["a lower folder reaching up", [["solo/a.ts", "cadastro/b.ts"]], ["solo/a.ts → cadastro/b.ts (sobe)"]],
    ["the kit reaching the route table", [["app/comum/a.ts", "app/rotas.tsx"]], ["app/comum/a.ts → app/rotas.tsx (sobe)"]],
    ["a report module imported by a screen", [["cadastro/a.tsx", "relatorios/evolucao.ts"]], ["cadastro/a.tsx → relatorios/evolucao.ts (carrega sob demanda)"]],
    ["a report loader imported by a screen", [["cadastro/a.tsx", "relatorios/carregar.ts"]], []],
    ["one level's folders both ways", [["api/a.ts", "geo/b.ts"], ["geo/c.ts", "api/d.ts"]], ["api ↔ geo (mesmo nível, nos dois sentidos)"]],
    ["one level's folders one way", [["geo/c.ts", "api/d.ts"]], []],
    ["the importers reached by a screen", [["zonas/a.tsx", "geo/importar.ts"]], ["zonas/a.tsx → geo/importar.ts (carrega sob demanda)"]],
    ["the importers reached from their own folder", [["geo/leitores.ts", "geo/importar.ts"]], ["geo/leitores.ts → geo/importar.ts (carrega sob demanda)"]],
    ["proj4 imported by another module", [["geo/area.ts", "proj4"]], ["geo/area.ts → proj4 (carrega sob demanda)"]],
    ["the importers among themselves", [["geo/importar.ts", "geo/prj.ts"], ["geo/prj.ts", "proj4"], ["geo/importar.ts", "@tmcw/togeojson"]], []],
  ])("the rule: %s", (_caso, dadas, esperadas) => {
    expect(infracoes(dadas)).toEqual(esperadas);
  });

  test("the tree keeps the rule", () => {
    const todos = modulos().filter((m) => !m.startsWith("..") && m.includes("/"));
    const existentes = new Set(todos);
    const arestas: Importacao[] = todos
      .filter((m) => !ehTeste(m))
      .flatMap((m) =>
        importacoes(m)
          .map((a) => resolver(a, existentes))
          .filter((a) => !a.startsWith(".."))
          .map((a): Importacao => [m, a]),
      );
    expect(infracoes(arestas)).toEqual([]);
  });
});
