// What page script in the desktop window can reach: nothing from local files, only the
// sources the window's policy names, and native commands only from the main frame of
// the program's own origin, with no key or handler in page script's reach.
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { abrirJanela, type Janela } from "./apoio/host";
import { DIST } from "./apoio/pagina";


let pasta: string;
const janelas: Janela[] = [];

beforeAll(async () => {
  pasta = await mkdtemp(join(tmpdir(), "lavrinox-host-seguranca-"));
  const locais = join(pasta, "locais");
  await mkdir(locais);
  await writeFile(join(locais, "sonda.js"), "window.__arquivoLocal = 'script';");
  await writeFile(join(locais, "imagem.png"), await readFile(join(DIST, "favicon-16.png")));
  await writeFile(join(locais, "dados.txt"), "segredo");
  await writeFile(join(locais, "pagina.html"), "<script>parent.postMessage('quadro local rodou', '*')</script>");
});

afterAll(async () => {
  for (const j of janelas) await j.fechar();
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

async function janela(opcoes: Parameters<typeof abrirJanela>[0] = {}) {
  const j = await abrirJanela(opcoes);
  janelas.push(j);
  return j;
}

// Resolves with what happened to a load: "carregou", "recusado" or "sem resposta".
const CARREGAR = `
  const carregar = (elemento, atributo, endereco) => new Promise((ok) => {
    elemento.onload = () => ok("carregou");
    elemento.onerror = () => ok("recusado");
    setTimeout(() => ok("sem resposta"), 3000);
    elemento[atributo] = endereco;
    if (!elemento.isConnected && elemento.tagName !== "IMG") document.head.append(elemento);
  });
  const violacoes = [];
  document.addEventListener("securitypolicyviolation", (e) => violacoes.push(e.violatedDirective.split(" ")[0]));`;

test("the product page loads no local file: script, image, fetch and frame are refused alike", async () => {
  const j = await janela();
  const locais = "file://" + join(pasta, "locais");
  const resultado = await j.avaliar(`${CARREGAR}
    const quadro = new Promise((ok) => {
      const iframe = Object.assign(document.createElement("iframe"), { src: ${JSON.stringify(locais + "/pagina.html")} });
      // The page's own libraries post messages to the window too; only the frame's count.
      addEventListener("message", (e) => { if (e.source === iframe.contentWindow) ok(e.data); });
      setTimeout(() => ok("não rodou"), 3000);
      document.body.append(iframe);
    });
    return {
      script: await carregar(document.createElement("script"), "src", ${JSON.stringify(locais + "/sonda.js")}),
      imagem: await carregar(new Image(), "src", ${JSON.stringify(locais + "/imagem.png")}),
      imagemAusente: await carregar(new Image(), "src", ${JSON.stringify(locais + "/nao-existe.png")}),
      busca: await fetch(${JSON.stringify(locais + "/dados.txt")}).then((r) => r.text(), () => "recusado"),
      quadro: await quadro,
      global: window.__arquivoLocal ?? null,
      endereco: location.href,
    };`);
  expect(resultado).toEqual({
    script: "recusado",
    imagem: "recusado",
    imagemAusente: "recusado",
    busca: "recusado",
    quadro: "não rodou",
    global: null,
    endereco: "lavrinox://localhost/index.html",
  });
});

test("the product page's policy admits only its own sources: no inline script, no eval, no other address", async () => {
  const j = await janela();
  const resultado = await j.avaliar(`${CARREGAR}
    const inline = document.createElement("script");
    inline.textContent = "window.__inline = true";
    document.head.append(inline);
    let avaliado;
    try { avaliado = eval("1 + 1"); } catch (e) { avaliado = e.name; }
    const outro = await fetch("http://127.0.0.1:9/").then(() => "carregou", () => "recusado");
    const script = await carregar(document.createElement("script"), "src", "http://127.0.0.1:9/x.js");
    const proprio = await carregar(new Image(), "src", "/favicon-16.png");
    const dados = await carregar(new Image(), "src", "data:image/gif;base64,R0lGODlhAQABAAAAACw=");
    await new Promise((r) => setTimeout(r, 200));
    return { inline: window.__inline ?? false, avaliado, outro, script, proprio, dados, violacoes: [...new Set(violacoes)].sort() };`);
  expect(resultado).toEqual({
    inline: false,
    avaliado: "EvalError",
    outro: "recusado",
    script: "recusado",
    proprio: "carregou",
    dados: "carregou",
    violacoes: ["connect-src", "script-src", "script-src-elem"],
  });
});

test("page script finds no key or message handler: the bridge hands it only its own arguments and answers", async () => {
  const j = await janela();
  // Once the sign-in screen is drawn, the page itself is idle while the calls below run.
  await j.esperar(`return document.getElementById("login-senha")`);
  const resultado = await j.avaliar(`
    const vistos = [];
    const original = { stringify: JSON.stringify, parse: JSON.parse };
    JSON.stringify = (...a) => (vistos.push(["stringify", ...a]), original.stringify(...a));
    JSON.parse = (...a) => (vistos.push(["parse", ...a]), original.parse(...a));
    const nome = await window.__LAVRINOX__.invoke("plugin:app|name");
    Object.assign(JSON, original);
    let substituido;
    try { window.__LAVRINOX__ = { invoke: () => "falso" }; } catch {}
    substituido = window.__LAVRINOX__.invoke("plugin:app|name") === "falso";
    return {
      nome,
      vistos,
      manipuladores: typeof window.webkit?.messageHandlers?.lavrinox,
      substituido,
      recusado: await window.__LAVRINOX__.invoke("plugin:window|set_title", { title: "x" }).then(() => "aceito", (e) => e.message),
    };`);
  expect(resultado).toEqual({
    nome: "Lavrinox",
    vistos: [
      ["stringify", {}],
      ["parse", '"Lavrinox"'],
    ],
    manipuladores: "undefined",
    substituido: false,
    recusado: "chamada recusada: plugin:window|set_title não é permitido",
  });
});

test("child frames get no bridge: a same-origin frame, an opaque-origin frame and a data: frame", async () => {
  // A page whose own policy allows frames and inline script, so only the bridge's checks stand.
  const paginas = join(pasta, "quadros");
  await mkdir(paginas, { recursive: true });
  await writeFile(join(paginas, "index.html"), "<!doctype html><title>Quadros</title><body></body>");
  await writeFile(join(paginas, ".politica-seguranca"), "default-src 'self'; script-src 'self' 'unsafe-inline'; frame-src 'self' data: about:");
  const j = await janela({ paginas });
  const resultado = await j.avaliar(`
    const SCRIPT = '<script>let pai; try { pai = typeof parent.__LAVRINOX__; } catch (e) { pai = e.name; }' +
      'parent.postMessage({ proprio: typeof window.__LAVRINOX__, pai, manipuladores: typeof window.webkit?.messageHandlers?.lavrinox }, "*")<' + '/script>';
    const quadro = (atributos) => new Promise((ok) => {
      const f = Object.assign(document.createElement("iframe"), atributos);
      addEventListener("message", (e) => e.source === f.contentWindow && ok(e.data));
      setTimeout(() => ok("não rodou"), 3000);
      document.body.append(f);
    });
    const mesmaOrigem = await quadro({ sandbox: "allow-scripts allow-same-origin", srcdoc: SCRIPT });
    const isolado = await quadro({ sandbox: "allow-scripts", srcdoc: SCRIPT });
    const dados = await quadro({ src: "data:text/html," + encodeURIComponent(SCRIPT) });
    let clonar;
    try { frames[0].postMessage(window.__LAVRINOX__.invoke, "*"); clonar = "clonou"; } catch (e) { clonar = e.name; }
    return { principal: typeof window.__LAVRINOX__, mesmaOrigem, isolado, dados, clonar };`);
  expect(resultado).toEqual({
    principal: "object",
    mesmaOrigem: { proprio: "undefined", pai: "object", manipuladores: "undefined" },
    isolado: { proprio: "undefined", pai: "SecurityError", manipuladores: "undefined" },
    dados: "não rodou",
    clonar: "DataCloneError",
  });
});
