import { afterAll, beforeAll, expect, test } from "vitest";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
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

test("the built page starts without a session: no service call, sign-in screen, no script errors", async () => {
  const pagina = await navegador.contexto.newPage();
  const erros: string[] = [];
  const pedidos: string[] = [];
  pagina.on("pageerror", (e) => erros.push(e.message));
  pagina.on("request", (p) => pedidos.push(p.url()));
  await pagina.goto(servidor.origem + "/");
  await pagina.getByRole("heading", { name: "Bem-vindo de volta" }).waitFor();
  expect(erros).toEqual([]);
  expect(pedidos.filter((u) => u.includes("/trpc/"))).toEqual([]);
  expect(await pagina.evaluate(() => typeof crypto.randomUUID)).toBe("function");
  await pagina.close();
});

test("index.html: language, icons, theme colour, module script and stylesheet in head, only #root in body", async () => {
  const html = await readFile(join(DIST, "index.html"), "utf8");
  const pagina = await navegador.contexto.newPage();
  await pagina.setContent(html);
  const fatos = await pagina.evaluate(() => ({
    lang: document.documentElement.lang,
    icones: [...document.head.querySelectorAll("link[rel=icon], link[rel=apple-touch-icon]")].map((l) =>
      [l.getAttribute("rel"), l.getAttribute("href"), l.getAttribute("type"), l.getAttribute("sizes")].join(" "),
    ),
    tema: document.querySelector("meta[name=theme-color]")?.getAttribute("content"),
    titulo: document.title,
    scripts: [...document.querySelectorAll("script")].map((s) => [s.type, s.hasAttribute("crossorigin"), !!s.src, s.parentElement?.tagName]),
    estilos: [...document.querySelectorAll("link[rel=stylesheet]")].map((l) => l.parentElement?.tagName),
    corpo: document.body.innerHTML.trim(),
  }));
  await pagina.close();
  expect(fatos).toEqual({
    lang: "pt-BR",
    icones: [
      "icon /favicon.ico  any",
      "icon /favicon-32.png image/png 32x32",
      "icon /favicon-16.png image/png 16x16",
      "apple-touch-icon /apple-touch-icon.png  ",
    ],
    tema: "#16a34a",
    titulo: "Lavrinox",
    scripts: [["module", true, true, "HEAD"]],
    estilos: ["HEAD"],
    corpo: '<div id="root"></div>',
  });
});

test("the brand images are served with their real formats and sizes", async () => {
  const pagina = await navegador.contexto.newPage();
  await pagina.goto(servidor.origem + "/");
  // React draws the sign-in screen after the load event.
  await pagina.waitForSelector("img[alt=Lavrinox]");
  const medidas = await pagina.evaluate(async () => {
    const medir = (src: string) =>
      new Promise<[number, number]>((ok, falha) => {
        const img = new Image();
        img.onload = () => ok([img.naturalWidth, img.naturalHeight]);
        img.onerror = () => falha(new Error(src));
        img.src = src;
      });
    const logo = document.querySelector<HTMLImageElement>("img[alt=Lavrinox]")!.getAttribute("src")!;
    const fundo = getComputedStyle(document.querySelector("aside")!).backgroundImage;
    return {
      logo: await medir(logo),
      fav16: await medir("/favicon-16.png"),
      fav32: await medir("/favicon-32.png"),
      toque: await medir("/apple-touch-icon.png"),
      ico: await medir("/favicon.ico"),
      logoPng: /^\/assets\/logo-lavrinox-[\w-]+\.png$/.test(logo),
      fundoJpg: /url\("[^"]*\/assets\/campo-login-[\w-]+\.jpg"\)/.test(fundo),
    };
  });
  await pagina.close();
  expect(medidas).toEqual({ logo: [512, 512], fav16: [16, 16], fav32: [32, 32], toque: [180, 180], ico: [48, 48], logoPng: true, fundoJpg: true });
});
