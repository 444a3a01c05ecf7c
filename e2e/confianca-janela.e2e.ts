// The same trust inside the desktop window: leaving the editor with unsaved work (by the menu or by
// closing the window) or closing a form with typed values (closing the window too) asks first,
// dialogs and toasts are painted above the maps, and a download tells where it went, with a button
// that opens that folder in the user's file manager (here a stand-in one).
import { afterAll, beforeAll, expect, test } from "vitest";
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { SERVIDOR_IMAGENS } from "../web/app/servicosExternos";
import { abrirJanela, type DialogoNativo, type Janela } from "./apoio/host";
import { iniciarStubMapas, type StubMapas } from "./apoio/mapas";
import { iniciarServico, type Servico } from "./apoio/servico";
import { cadastrarTalhao, ZONAS_DO_TALHAO } from "./apoio/talhaoDeTeste";

const DONO = { nome: "Rosa Tavares", email: "rosa@tavaresagro.com.br", senha: "janela-firme-3", organizacaoNome: "Tavares Agro" };
const NOME_ANALISE = "Milho 2026 – janela";

let servico: Servico;
let stub: StubMapas;
let talhaoId: string;
let analiseId: string;

beforeAll(async () => {
  servico = await iniciarServico({ linkRedefinicao: "lavrinox://localhost/index.html#/" });
  stub = await iniciarStubMapas();
  await servico.cliente().auth.register.mutate(DONO);
  const api = servico.cliente((await servico.cliente().auth.login.mutate({ email: DONO.email, senha: DONO.senha })).accessToken);
  talhaoId = await cadastrarTalhao(api);
  const { farmId } = await api.fields.get.query({ id: talhaoId });
  // An analysis with the field's zones and no report yet: its yield can be typed.
  const zonas = ZONAS_DO_TALHAO.features.map((f, i) => ({ id: `zona-${i + 1}`, nome: f.properties.nome, geometry: f.geometry, propriedades: f.properties }));
  ({ id: analiseId } = await api.analyses.save.mutate({
    farmId,
    fieldId: talhaoId,
    nome: NOME_ANALISE,
    status: "RASCUNHO",
    laudo: null,
    geometria: { zonas, featureCollection: ZONAS_DO_TALHAO, avisos: [] },
    config: null,
    casamento: null,
  }));
}, 120000);

afterAll(async () => {
  await stub?.fechar();
  await servico?.parar();
});

/** A profile whose default handler of folders is a script that writes down the address it is given. */
async function perfilComGerenciador(): Promise<{ perfil: string; abertos: string }> {
  const perfil = await mkdtemp(join(tmpdir(), "lavrinox-janela-confianca-"));
  const abertos = join(perfil, "pastas-abertas.txt");
  const script = join(perfil, "gerenciador.sh");
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${abertos}'\n`);
  await chmod(script, 0o755);
  await mkdir(join(perfil, "dados", "applications"), { recursive: true });
  await writeFile(
    join(perfil, "dados", "applications", "gerenciador-teste.desktop"),
    `[Desktop Entry]\nType=Application\nName=Gerenciador de teste\nExec=${script} %u\nMimeType=inode/directory;\n`,
  );
  await mkdir(join(perfil, "config"), { recursive: true });
  await writeFile(join(perfil, "config", "mimeapps.list"), "[Default Applications]\ninode/directory=gerenciador-teste.desktop\n");
  return { perfil, abertos };
}

async function entrar(janela: Janela) {
  await janela.esperar(`return document.getElementById("login-senha");`);
  await janela.preencher("#login-email", DONO.email);
  await janela.preencher("#login-senha", DONO.senha);
  await janela.clicarTexto("Entrar", "button");
  await janela.esperar(`return [...document.querySelectorAll("header button")].some((b) => b.textContent.trim() === "Sair");`);
}

const abrirNaJanela = (perfil?: string) =>
  abrirJanela({
    servico: servico.base,
    redirecionar: { [SERVIDOR_IMAGENS]: stub.origem },
    ...(perfil ? { perfil } : {}),
  });

/** Whether the centre of every element of the open dialog matching `seletor` is painted by it (pointer events back on). */
const PINTADO_PELO_DIALOGO = (seletor: string) => `
  const estilo = document.createElement("style");
  estilo.textContent = "* { pointer-events: auto !important; }";
  document.head.append(estilo);
  try {
    const alvos = [...document.querySelectorAll("[role=dialog]")].flatMap((d) => [...d.querySelectorAll(${JSON.stringify(seletor)})]);
    return alvos.length > 0 && alvos.every((el) => {
      const r = el.getBoundingClientRect();
      const topo = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return el === topo || el.contains(topo);
    });
  } finally {
    estilo.remove();
  }`;

test("leaving the editor with unsaved work: the menu asks above the map, and closing the window asks natively", async () => {
  const janela = await abrirNaJanela();
  const respostas = [false, true];
  const perguntas: DialogoNativo[] = [];
  janela.aoDialogo((d) => {
    if (d.titulo !== "Sair sem salvar?") return true;
    perguntas.push(d);
    return respostas.shift() ?? false;
  });
  try {
    await entrar(janela);
    await janela.avaliar(`location.hash = ${JSON.stringify(`#/analises/${analiseId}`)};`);
    await janela.esperar(`return [...document.querySelectorAll("h2")].some((h) => h.textContent === ${JSON.stringify(NOME_ANALISE)});`);
    await janela.esperar(`return document.querySelector(".leaflet-container path");`);
    await janela.preencher("#produtividade-analise", "3.6");
    await janela.esperar(`return document.body.innerText.includes("• Alterações não salvas");`);

    await janela.clicarTexto("Talhões", "aside nav a");
    await janela.esperar(`return [...document.querySelectorAll("[role=dialog]")].some((d) => d.textContent.includes("Sair sem salvar?"));`);
    // The dialog's title and buttons are painted over the editor's map in the window's engine.
    await janela.esperar(`return document.getAnimations().every((a) => a.playState !== "running");`);
    expect(await janela.avaliar(PINTADO_PELO_DIALOGO("h2, button"))).toBe(true);
    await janela.clicarTexto("Cancelar");
    await janela.esperar(`return !document.querySelector("[role=dialog]");`);
    expect(await janela.avaliar(`return [location.hash, document.getElementById("produtividade-analise").value];`)).toEqual([
      `#/analises/${analiseId}`,
      "3.6",
    ]);

    // The window's close button: the host asks, and "Cancelar" keeps the window and the work.
    await janela.pedirFechamento();
    expect(await janela.fechou(5000)).toBe(false);
    expect(perguntas).toHaveLength(1);
    expect(perguntas[0]).toMatchObject({ tipo: "confirmacao" });
    expect(perguntas[0].textos).toEqual(expect.arrayContaining(["Sair sem salvar", "Cancelar"]));
    expect(await janela.avaliar(`return document.getElementById("produtividade-analise").value;`)).toBe("3.6");
    expect(await janela.errosPagina()).toEqual([]);

    // Asked again and confirmed: the window closes.
    await janela.pedirFechamento();
    expect(await janela.fechou(20000)).toBe(true);
    expect(perguntas).toHaveLength(2);
  } finally {
    await janela.fechar();
  }
}, 150000);

test("a download says its name and folder, and Abrir pasta opens that folder; the zone set's question is above the map; without unsaved work the window closes at once", async () => {
  const { perfil, abertos } = await perfilComGerenciador();
  const janela = await abrirNaJanela(perfil);
  const perguntas: DialogoNativo[] = [];
  janela.aoDialogo((d) => {
    perguntas.push(d);
    return true;
  });
  try {
    await entrar(janela);
    await janela.avaliar(`location.hash = ${JSON.stringify(`#/talhoes/${talhaoId}`)};`);
    await janela.esperar(`return document.querySelector(".leaflet-container path");`);

    await janela.clicarTexto("Excluir");
    await janela.esperar(`return [...document.querySelectorAll("[role=dialog]")].some((d) => d.textContent.includes("Excluir o mapa de zonas?"));`);
    await janela.esperar(`return document.getAnimations().every((a) => a.playState !== "running");`);
    expect(await janela.avaliar(PINTADO_PELO_DIALOGO("h2, button"))).toBe(true);
    await janela.clicarTexto("Cancelar");
    await janela.esperar(`return !document.querySelector("[role=dialog]");`);

    const baixado = janela.proximoDownload();
    await janela.clicarTexto("Exportar KML");
    const arquivo = await baixado;
    expect(arquivo.caminho).toBe(join(janela.pastaDownloads, arquivo.nome));
    const aviso = await janela.esperar<string>(
      `const t = [...document.querySelectorAll("[data-sonner-toast]")].find((e) => e.textContent.includes("Arquivo salvo"));
       return t && t.textContent;`,
    );
    expect(aviso).toContain(`${arquivo.nome} em ${janela.pastaDownloads}`);
    await janela.clicarTexto("Abrir pasta", "[data-sonner-toast] button");
    const aberta = await (async () => {
      for (const fim = Date.now() + 20000; Date.now() < fim; await new Promise((ok) => setTimeout(ok, 200))) {
        const texto = await readFile(abertos, "utf8").catch(() => "");
        if (texto) return texto.trim();
      }
      return "";
    })();
    // The launcher hands a local folder over as its path, or as its file address.
    expect((aberta.startsWith("file:") ? fileURLToPath(aberta) : aberta).replace(/\/$/, "")).toBe(janela.pastaDownloads);

    await janela.pedirFechamento();
    expect(await janela.fechou(20000)).toBe(true);
    expect(perguntas).toEqual([]);
  } finally {
    await janela.fechar();
    await rm(perfil, { recursive: true, force: true });
  }
}, 150000);

test("a register form with a name typed: closing the window, a click on the side menu (under the overlay) and Esc ask before it closes", async () => {
  const janela = await abrirNaJanela();
  const perguntas: DialogoNativo[] = [];
  janela.aoDialogo((d) => {
    if (d.titulo !== "Sair sem salvar?") return true;
    perguntas.push(d);
    return false;
  });
  const pergunta = `return [...document.querySelectorAll("[role=dialog]")].find((d) => d.textContent.includes("Sair sem salvar?"));`;
  const nome = `return document.querySelector("[role=dialog] input")?.value;`;
  try {
    await entrar(janela);
    await janela.avaliar(`location.hash = "#/produtores";`);
    await janela.clicarTexto("Novo produtor");
    await janela.esperar(`return document.querySelector("[role=dialog] input");`);
    await janela.preencher("[role=dialog] input", "Otávio Martins");

    // The window's close button: the host asks, and "Cancelar" keeps the window and the form.
    // The page holds the typed name against leaving once its effects have run (a few ms after the typing).
    await janela.esperar(`const e = new Event("beforeunload", { cancelable: true }); dispatchEvent(e); return e.defaultPrevented;`);
    await janela.pedirFechamento();
    expect(await janela.fechou(5000)).toBe(false);
    expect(perguntas).toHaveLength(1);
    expect(perguntas[0]).toMatchObject({ tipo: "confirmacao" });
    expect(await janela.avaliar(nome)).toBe("Otávio Martins");

    // The side menu lies under the form's overlay: the click lands on the overlay.
    await janela.clicarSobre(`aside nav a[href$="/fazendas"]`);
    await janela.esperar(pergunta);
    // The question's Cancelar (it has a description; the form behind it has none).
    await janela.clicarTexto("Cancelar", "[role=dialog][aria-describedby] button");
    await janela.esperar(`return ![...document.querySelectorAll("[role=dialog]")].some((d) => d.textContent.includes("Sair sem salvar?"));`);
    expect(await janela.avaliar(`return [location.hash, document.querySelector("[role=dialog] input")?.value];`)).toEqual([
      "#/produtores",
      "Otávio Martins",
    ]);

    await janela.tecla("Escape");
    await janela.esperar(pergunta);
    await janela.clicarTexto("Sair sem salvar");
    await janela.esperar(`return !document.querySelector("[role=dialog]");`);
    expect(await janela.avaliar(nome)).toBeNull();
    expect(await janela.errosPagina()).toEqual([]);
  } finally {
    await janela.fechar();
  }
}, 120000);

test("a toast lying over the zone editor's map is painted above it", async () => {
  const janela = await abrirNaJanela();
  // Leaving with the generated zones unsaved at the end: the window is let go.
  janela.aoDialogo(() => true);
  try {
    await entrar(janela);
    await janela.avaliar(`location.hash = ${JSON.stringify(`#/talhoes/${talhaoId}`)};`);
    await janela.clicarTexto("Editar no mapa", "button");
    await janela.esperar(`return /^#\\/zonas\\/[^/]+\\/editar$/.test(location.hash) && document.querySelector(".leaflet-container path");`);
    await janela.clicarTexto("Gerar grade", "button");
    await janela.esperar(`return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => /zonas geradas$/.test(t.textContent));`);
    await janela.esperar(`return document.getAnimations().every((a) => a.playState !== "running");`);
    const pintura = await janela.avaliar(`
      const aviso = [...document.querySelectorAll("[data-sonner-toast]")].find((t) => /zonas geradas$/.test(t.textContent));
      const r = aviso.getBoundingClientRect();
      const [x, y] = [r.left + r.width / 2, r.top + r.height / 2];
      const mapa = document.querySelector(".leaflet-container").getBoundingClientRect();
      return { sobreOMapa: x > mapa.left && x < mapa.right && y > mapa.top && y < mapa.bottom, dentro: aviso.contains(document.elementFromPoint(x, y)) };`);
    // Only a toast that lies over the map tells anything.
    expect(pintura).toEqual({ sobreOMapa: true, dentro: true });
    expect(await janela.errosPagina()).toEqual([]);
  } finally {
    await janela.fechar();
  }
}, 120000);
