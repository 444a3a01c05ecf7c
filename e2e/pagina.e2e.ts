import { afterAll, beforeAll, expect, test } from "vitest";
import { abrirNavegador, type Navegador } from "./apoio/navegador";
import { servirPasta, type ServidorEstatico } from "./apoio/estatico";

const DIST = process.env.LAVRINOX_DIST ?? new URL("../dist", import.meta.url).pathname;
let servidor: ServidorEstatico;
let navegador: Navegador;

beforeAll(async () => {
  servidor = await servirPasta(DIST);
  navegador = await abrirNavegador();
});

afterAll(async () => {
  await navegador?.fechar();
  await servidor?.fechar();
});

test("the built page starts and renders into #root without script errors", async () => {
  const pagina = await navegador.contexto.newPage();
  const erros: string[] = [];
  pagina.on("pageerror", (e) => erros.push(e.message));
  await pagina.goto(servidor.origem + "/");
  await pagina.waitForFunction(() => (document.getElementById("root")?.childElementCount ?? 0) > 0);
  expect(erros).toEqual([]);
  expect(await pagina.evaluate(() => typeof crypto.randomUUID)).toBe("function");
});
