// Sign-in inside the desktop host's own web view (WebKitGTK under a virtual display):
// the embedded origin, CORS to the service, crypto.randomUUID and local storage that
// survives a restart of the host.
import { afterAll, beforeAll, expect, test } from "vitest";
import { spawn } from "node:child_process";
import { mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { iniciarServico, type Servico } from "./apoio/servico";

const SONDA = process.env.LAVRINOX_SONDA_BIN ?? new URL("../build/bin/lavrinox-sonda", import.meta.url).pathname;
const ENDERECO_DA_PAGINA = "http://127.0.0.1:7431";
const USUARIO = { nome: "Helena Prado", email: "helena@agroprado.com.br", senha: "solo-fertil-1", organizacaoNome: "Agro Prado" };

let servico: Servico;
let perfil: string;

beforeAll(async () => {
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/login" });
  await servico.cliente().auth.register.mutate(USUARIO);
  perfil = await mkdtemp(join(tmpdir(), "lavrinox-host-perfil-"));
});

afterAll(async () => {
  await servico?.parar();
  // WebKit's helper processes may still be writing their caches for a moment after the host exits.
  if (perfil) await rm(perfil, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
});

// The page is built for the fixed address; the test build points it at this run's service.
function redirecionarServico(base: string) {
  return `(() => {
    const de = ${JSON.stringify(ENDERECO_DA_PAGINA)}, para = ${JSON.stringify(base)};
    const original = window.fetch.bind(window);
    window.fetch = (url, init) => original(typeof url === "string" && url.startsWith(de) ? para + url.slice(de.length) : url, init);
  })();`;
}

function rodarSonda(script: string): Promise<unknown> {
  return new Promise((ok, falha) => {
    const filho = spawn(
      "xvfb-run",
      ["-a", "-s", "-screen 0 1600x1000x24", SONDA, "--script-inicial", redirecionarServico(servico.base), "--avaliar", script],
      { env: { ...process.env, HOME: perfil, XDG_DATA_HOME: join(perfil, "dados"), XDG_CACHE_HOME: join(perfil, "cache") } },
    );
    let saida = "";
    filho.stdout.on("data", (d) => (saida += d));
    filho.on("error", falha);
    filho.on("exit", (codigo) => {
      const linha = /^resultado (.*)$/m.exec(saida);
      if (codigo !== 0 || !linha) falha(new Error(`sonda terminou com ${codigo}: ${saida}`));
      else ok(JSON.parse(linha[1]));
    });
  });
}

const AUXILIARES = `
  const esperar = async (teste, ms = 15000) => {
    for (const fim = Date.now() + ms; Date.now() < fim; await new Promise((r) => setTimeout(r, 50))) {
      const v = teste();
      if (v) return v;
    }
    throw new Error("tempo esgotado esperando a página");
  };
  const botaoSair = () => [...document.querySelectorAll("header button")].find((b) => b.textContent.trim() === "Sair");
  const preencher = (campo, valor) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(campo, valor);
    campo.dispatchEvent(new Event("input", { bubbles: true }));
  };
`;

test("a user signs in inside the host window and the session survives a restart of the host", async () => {
  const primeira = await rodarSonda(`${AUXILIARES}
    const senha = await esperar(() => document.getElementById("login-senha"));
    const email = [...document.querySelectorAll("label")].find((l) => l.textContent.trim() === "E-mail");
    preencher(document.getElementById(email.htmlFor), ${JSON.stringify(USUARIO.email)});
    preencher(senha, ${JSON.stringify(USUARIO.senha)});
    [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Entrar").click();
    await esperar(botaoSair);
    await new Promise((r) => setTimeout(r, 300));
    return [location.origin + location.pathname, Boolean(localStorage.getItem("lavrinox.accessToken")),
            Boolean(localStorage.getItem("lavrinox.refreshToken")), typeof crypto.randomUUID()];`);
  expect(primeira).toEqual(["lavrinox://localhost/index.html", true, true, "string"]);

  const segunda = await rodarSonda(`${AUXILIARES}
    await esperar(() => botaoSair() || document.getElementById("login-senha"));
    return [Boolean(botaoSair()), document.body.innerText.includes(${JSON.stringify(USUARIO.nome)})];`);
  expect(segunda).toEqual([true, true]);
}, 120000);

test("Blobs, FileReader, blob: addresses, a module worker from a Blob and a download work in the host window", async () => {
  const resultado = await rodarSonda(`
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);
    const blob = new Blob([png], { type: "image/png" });
    const lido = await new Promise((ok, falha) => {
      const leitor = new FileReader();
      leitor.onload = () => ok(leitor.result);
      leitor.onerror = () => falha(leitor.error);
      leitor.readAsDataURL(blob);
    });
    const url = URL.createObjectURL(new Blob(["pelo endereço"]));
    const buscado = await (await fetch(url)).text();
    const trabalhador = URL.createObjectURL(new Blob(["postMessage(await Promise.resolve('módulo'))"], { type: "text/javascript" }));
    const doTrabalhador = await new Promise((ok, falha) => {
      const w = new Worker(trabalhador, { type: "module" });
      w.onmessage = (e) => ok(e.data);
      w.onerror = () => falha(new Error("o trabalhador falhou"));
    });
    const kmz = URL.createObjectURL(new Blob([new Uint8Array([0x50, 0x4b, 3, 4])], { type: "application/vnd.google-earth.kmz" }));
    const link = Object.assign(document.createElement("a"), { href: kmz, download: "talhao_3_mapas.kmz" });
    document.body.appendChild(link);
    link.click();
    link.remove();
    URL.revokeObjectURL(kmz);
    await new Promise((r) => setTimeout(r, 1500));
    return [await new Blob(["abc"]).text(), [...new Uint8Array(await blob.arrayBuffer())].slice(0, 4), lido, buscado, doTrabalhador];`);
  expect(resultado).toEqual(["abc", [0x89, 0x50, 0x4e, 0x47], "data:image/png;base64,iVBORw0KGgoBAgM=", "pelo endereço", "módulo"]);
  const pasta = join(perfil, "Downloads");
  expect(await readdir(pasta)).toEqual(["talhao_3_mapas.kmz"]);
  expect([...(await readFile(join(pasta, "talhao_3_mapas.kmz")))]).toEqual([0x50, 0x4b, 3, 4]);
}, 60000);
