/**
 * The desktop window in tests: the host's test build (`build/bin/lavrinox-sonda`) on a
 * private virtual display, with a fresh web-view profile, every network address but the
 * program's scheme and loopback refused, and the page's service address pointed at this
 * run's service.
 *
 *   const janela = await abrirJanela({ servico: servico.base });
 *   await janela.esperar(`return document.getElementById("login-senha")`);
 *   await janela.preencher("#login-email", "ana@exemplo.com.br");
 *   janela.aoEscolherArquivos([caminhoDoPng]);              // answers the next native file chooser
 *   await janela.clicarTexto("Enviar logo");                // a real click (X events) on an element
 *   await janela.arrastarArquivos([caminho], "#alvo");       // files dragged in from another program
 *   const arquivo = await janela.baixar(() => janela.clicarTexto("Baixar")); // { caminho, nome, bytes } in the profile's Downloads
 *   expect(await janela.avaliar(`return document.title`)).toBe("Lavrinox");
 *   expect(janela.recusados).toEqual([]);                    // addresses the page tried to reach outside
 *   await janela.pedirFechamento();                          // the window manager's close button
 *   expect(await janela.errosPagina()).toEqual([]);
 *   await janela.fechar();                                   // also removes the profile unless it was given
 *
 * Scripts are bodies of async functions run in the page (`return` gives the result, as
 * JSON). Options: `paginas` serves a folder (a test page build) instead of the embedded
 * page under the same scheme and policy; `redirecionar` maps more origins (stub map
 * servers); `perfil` reuses a profile folder across windows (restart tests); `lang` sets
 * the session's LANG. Each window has its own display, profile and instance socket, so
 * suites may run side by side.
 */
import { spawn, type ChildProcess } from "node:child_process";
import { chmod, mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { createInterface } from "node:readline";
import { BASE_SERVICO } from "../../web/api/endereco";
import { abrirTela, type Tela } from "./tela";

const SONDA = process.env.LAVRINOX_SONDA_BIN ?? new URL("../../build/bin/lavrinox-sonda", import.meta.url).pathname;
const ARRASTO = process.env.LAVRINOX_ARRASTO_BIN ?? new URL("../../build/bin/lavrinox-arrasto", import.meta.url).pathname;

export interface OpcoesJanela {
  /** Base address of this run's service; the page's built service address is redirected to it. */
  servico?: string;
  /** More origin rewrites, e.g. an outside map service to a loopback stub. */
  redirecionar?: Record<string, string>;
  /** A folder served instead of the embedded page. */
  paginas?: string;
  /** Scripts run in the page before its own. */
  scriptsIniciais?: string[];
  /** A profile folder kept after closing (for tests across restarts). */
  perfil?: string;
  /** The session's LANG (the window speaks pt-BR whatever it is). */
  lang?: string;
  /** A link given on the command line, as the desktop passes it. */
  link?: string;
}

export type TipoDialogo = "mensagem" | "confirmacao" | "arquivos";

export interface DialogoNativo {
  tipo: TipoDialogo;
  titulo: string;
  texto: string;
  varios: boolean;
  /** Every text the dialog shows (labels, buttons, places), in the window's language. */
  textos: string[];
}

/** Files to choose (of one folder), or whether to accept; null cancels. */
export type RespostaDialogo = string[] | boolean | null;

export interface ArquivoBaixado {
  caminho: string;
  nome: string;
  bytes: Buffer;
}

export interface Janela {
  /** The host's process; the engine's processes are its descendants. */
  pid: number;
  perfil: string;
  pastaDownloads: string;
  /** Environment of the window's session (display, profile, runtime folder) for other programs. */
  ambiente: NodeJS.ProcessEnv;
  avaliar<T = unknown>(corpo: string): Promise<T>;
  /** Runs the body until it returns something truthy (polled), and gives that back (an element as true). */
  esperar<T = unknown>(corpo: string, ms?: number): Promise<T>;
  aoEscolherArquivos(caminhos: string[]): void;
  aoDialogo(tratar: (d: DialogoNativo) => RespostaDialogo | Promise<RespostaDialogo>): void;
  dialogos: DialogoNativo[];
  proximoDialogo(): Promise<DialogoNativo>;
  downloads: ArquivoBaixado[];
  proximoDownload(ms?: number): Promise<ArquivoBaixado>;
  /** Runs `acao` (a click, say) and gives the first file saved from then on, even one saved before `acao` returned. */
  baixar(acao: () => Promise<unknown>, ms?: number): Promise<ArquivoBaixado>;
  recusados: string[];
  errosPagina(): Promise<string[]>;
  /** What the host and WebKit wrote to standard error so far. */
  registro(): string;
  /** Types a value into a field the way React notices (the input event after the value). */
  preencher(seletor: string, valor: string): Promise<void>;
  clicar(seletor: string): Promise<void>;
  /** A real click at the centre of the element, on whatever the page paints there (an overlay above it, say). */
  clicarSobre(seletor: string): Promise<void>;
  /** Drags files from another program's window onto the element and drops them there (or, with
   * `soltar` false, takes them back to the other window and lets go there). */
  arrastarArquivos(caminhos: string[], seletor: string, opcoes?: { soltar?: boolean }): Promise<void>;
  /** A real click on the element among `entre` whose text is exactly `texto` (waited for). */
  clicarTexto(texto: string, entre?: string): Promise<void>;
  digitar(texto: string): Promise<void>;
  tecla(nome: string): Promise<void>;
  redimensionar(largura: number, altura: number): Promise<void>;
  capturar(arquivo: string): Promise<void>;
  /** Asks the window to close, as its close button does (the page may ask to stay first). */
  pedirFechamento(): Promise<void>;
  /** Whether the window closed (its process ended) within `ms`. */
  fechou(ms: number): Promise<boolean>;
  fechar(): Promise<void>;
}

// Errors and unhandled rejections of the page, kept for errosPagina().
const COLETOR_ERROS = `(() => {
  const erros = [];
  Object.defineProperty(window, "__errosSonda", { value: erros });
  addEventListener("error", (e) => erros.push(String(e.error?.stack ?? e.message)));
  addEventListener("unhandledrejection", (e) => erros.push("rejeição: " + String(e.reason?.stack ?? e.reason)));
})();`;

function executar(comando: string, args: string[], env: NodeJS.ProcessEnv): Promise<string> {
  return new Promise((ok, falha) => {
    const filho = spawn(comando, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let saida = "";
    let erros = "";
    filho.stdout.on("data", (d) => (saida += d));
    filho.stderr.on("data", (d) => (erros += d));
    filho.on("error", falha);
    filho.on("exit", (codigo) => (codigo === 0 ? ok(saida) : falha(new Error(`${comando} ${args.join(" ")}: ${erros}`))));
  });
}

type Pendente = { ok: (v: unknown) => void; falha: (e: Error) => void };

export async function abrirJanela(opcoes: OpcoesJanela = {}): Promise<Janela> {
  const perfil = opcoes.perfil ?? (await mkdtemp(join(tmpdir(), "lavrinox-janela-")));
  const execucao = join(perfil, "execucao");
  await mkdir(execucao, { recursive: true });
  await chmod(execucao, 0o700);
  const tela: Tela = await abrirTela();
  const ambiente: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: tela.display,
    HOME: perfil,
    XDG_DATA_HOME: join(perfil, "dados"),
    XDG_CACHE_HOME: join(perfil, "cache"),
    XDG_CONFIG_HOME: join(perfil, "config"),
    XDG_RUNTIME_DIR: execucao,
    NO_AT_BRIDGE: "1",
    // The file chooser keeps its settings in memory: a test session has no settings service.
    GSETTINGS_BACKEND: "memory",
    ...(opcoes.lang ? { LANG: opcoes.lang, LC_ALL: "", LANGUAGE: "" } : {}),
  };
  delete ambiente.WAYLAND_DISPLAY;
  delete ambiente.DBUS_SESSION_BUS_ADDRESS;

  const reescritas = { ...(opcoes.servico ? { [BASE_SERVICO]: opcoes.servico } : {}), ...opcoes.redirecionar };
  const args = ["--comandos", "--isolar", "--script-inicial", COLETOR_ERROS];
  for (const [de, para] of Object.entries(reescritas)) args.push("--reescrever", `${de}=${para}`);
  for (const s of opcoes.scriptsIniciais ?? []) args.push("--script-inicial", s);
  if (opcoes.paginas) args.push("--ativos", opcoes.paginas);
  if (opcoes.link) args.push(opcoes.link);
  const sonda: ChildProcess = spawn(SONDA, args, { env: ambiente, stdio: ["pipe", "pipe", "pipe"], detached: true });

  let erros = "";
  sonda.stderr!.on("data", (d: Buffer) => (erros += d.toString()));
  const pendentes = new Map<number, Pendente>();
  let proximoId = 0;
  const dialogos: DialogoNativo[] = [];
  const esperandoDialogo: ((d: DialogoNativo) => void)[] = [];
  const escolhas: string[][] = [];
  let tratar: ((d: DialogoNativo) => RespostaDialogo | Promise<RespostaDialogo>) | null = null;
  const downloads: ArquivoBaixado[] = [];
  const esperandoDownload: ((a: ArquivoBaixado) => void)[] = [];
  const proximoDownload = (ms = 20000) =>
    new Promise<ArquivoBaixado>((ok, falha) => {
      const prazo = setTimeout(() => falha(new Error("nenhum download chegou")), ms);
      esperandoDownload.push((a) => {
        clearTimeout(prazo);
        ok(a);
      });
    });
  const recusados: string[] = [];
  let aoCarregar: (() => void) | null = null;
  let encerrada: Error | null = null;

  const enviar = (comando: Record<string, unknown>) =>
    new Promise<unknown>((ok, falha) => {
      if (encerrada) return falha(encerrada);
      const id = ++proximoId;
      pendentes.set(id, { ok, falha });
      sonda.stdin!.write(JSON.stringify({ id, ...comando }) + "\n");
    });

  async function responder(id: number, d: DialogoNativo) {
    let resposta: RespostaDialogo;
    if (tratar) resposta = await tratar(d);
    else if (d.tipo === "arquivos") resposta = escolhas.shift() ?? null;
    else resposta = true;
    if (Array.isArray(resposta)) await enviar({ responder: id, arquivos: resposta });
    else await enviar({ responder: id, aceitar: resposta === true });
  }

  createInterface({ input: sonda.stdout! }).on("line", (linha) => {
    let msg: Record<string, unknown>;
    try {
      msg = JSON.parse(linha);
    } catch {
      return;
    }
    if (typeof msg.id === "number") {
      const p = pendentes.get(msg.id);
      pendentes.delete(msg.id);
      if (msg.ok) p?.ok(msg.valor);
      else p?.falha(new Error(`na janela: ${String(msg.erro)}`));
      return;
    }
    switch (msg.evento) {
      case "pagina":
        aoCarregar?.();
        break;
      case "dialogo": {
        const d = { tipo: msg.tipo, titulo: msg.titulo, texto: msg.texto, varios: msg.varios, textos: msg.textos } as DialogoNativo;
        dialogos.push(d);
        esperandoDialogo.splice(0).forEach((f) => f(d));
        responder(msg.dialogo as number, d).catch(() => {});
        break;
      }
      case "download":
        if (msg.ok) {
          const caminho = String(msg.caminho);
          readFile(caminho).then((bytes) => {
            const a = { caminho, nome: basename(caminho), bytes };
            downloads.push(a);
            esperandoDownload.splice(0).forEach((f) => f(a));
          });
        }
        break;
      case "recusado":
        recusados.push(String(msg.endereco));
        break;
    }
  });

  const terminou = new Promise<void>((ok) =>
    sonda.once("exit", (codigo, sinal) => {
      encerrada = new Error(`a sonda terminou (${codigo ?? sinal}): ${erros}`);
      pendentes.forEach((p) => p.falha(encerrada!));
      pendentes.clear();
      ok();
    }),
  );

  async function fecharTudo() {
    if (!encerrada) {
      sonda.stdin!.end();
      const prazo = setTimeout(() => {
        try {
          process.kill(-sonda.pid!, "SIGKILL");
        } catch {
          // Already gone.
        }
      }, 10000);
      await terminou;
      clearTimeout(prazo);
    }
    await tela.fechar();
    // WebKit's helper processes may still be writing their caches for a moment.
    if (!opcoes.perfil) await rm(perfil, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }

  try {
    await new Promise<void>((ok, falha) => {
      aoCarregar = ok;
      terminou.then(() => falha(encerrada));
      setTimeout(() => falha(new Error(`a página não carregou na janela: ${erros}`)), 60000);
    });
  } catch (e) {
    await fecharTudo();
    throw e;
  }
  aoCarregar = null;

  const avaliar = <T>(corpo: string) => enviar({ avaliar: corpo }) as Promise<T>;
  async function esperar<T>(corpo: string, ms = 20000): Promise<T> {
    const fim = Date.now() + ms;
    // An element found counts as true: elements do not travel as JSON.
    const teste = `const v = await (async () => { ${corpo} })(); return v instanceof Node ? true : v;`;
    for (;;) {
      const v = await avaliar<T>(teste);
      if (v) return v;
      if (Date.now() > fim) throw new Error(`tempo esgotado esperando: ${corpo}\n${erros}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const xdotool = (...a: string[]) => executar("xdotool", a, ambiente);
  // The first visible window of a process on the window's display.
  const janelaDe = async (pid: number) => (await xdotool("search", "--sync", "--onlyvisible", "--pid", String(pid))).split("\n")[0];
  const idJanela = () => janelaDe(sonda.pid!);
  async function geometria(id: string) {
    const saida = await xdotool("getwindowgeometry", "--shell", id);
    const valor = (k: string) => Number(new RegExp(`^${k}=(\\d+)`, "m").exec(saida)?.[1] ?? 0);
    return { x: valor("X"), y: valor("Y"), largura: valor("WIDTH"), altura: valor("HEIGHT") };
  }
  // The centre of an element in screen coordinates, and what the page shows on top of it there.
  async function centroNaTela(seletor: string): Promise<{ ponto: [number, number]; origem: [number, number]; cobertoPor: string | null }> {
    const centro = await avaliar<{ x: number; y: number; cobertoPor: string | null } | null>(`
      const el = document.querySelector(${JSON.stringify(seletor)});
      if (!el) return null;
      el.scrollIntoView({ block: "center", inline: "center" });
      const r = el.getBoundingClientRect();
      const x = Math.round(r.left + r.width / 2), y = Math.round(r.top + r.height / 2);
      const topo = document.elementFromPoint(x, y);
      return { x, y, cobertoPor: !topo || el.contains(topo) ? null : (topo.textContent || topo.tagName).trim().slice(0, 60) };`);
    if (!centro) throw new Error(`nenhum elemento ${seletor} na página`);
    const janela = await geometria(await idJanela());
    const origem: [number, number] = [janela.x, janela.y];
    return { ponto: [origem[0] + centro.x, origem[1] + centro.y], origem, cobertoPor: centro.cobertoPor };
  }
  // The element's centre once nothing (a toast, say) covers it. The pointer leaves the page
  // meanwhile: a toast under the pointer never goes away.
  async function pontoLivre(seletor: string): Promise<[number, number]> {
    const fim = Date.now() + 20000;
    for (;;) {
      const { ponto, origem, cobertoPor } = await centroNaTela(seletor);
      if (cobertoPor === null) return ponto;
      if (Date.now() > fim) throw new Error(`${seletor} continua coberto por "${cobertoPor}"`);
      await xdotool("mousemove", String(origem[0] + 1), String(origem[1] + 1));
      await new Promise((r) => setTimeout(r, 250));
    }
  }
  // A pointer click the page is seen to receive; one lost while a loaded window is busy is made again.
  async function cliqueReal(seletor: string) {
    for (let tentativa = 0; tentativa < 3; tentativa++) {
      await avaliar(`const alvo = document.querySelector(${JSON.stringify(seletor)});
        window.__sondaClique = false;
        addEventListener("click", (e) => (window.__sondaClique = !!alvo?.contains(e.target)), { once: true, capture: true });`);
      const [x, y] = await pontoLivre(seletor);
      await xdotool("mousemove", String(x), String(y), "click", "1");
      if (await esperar(`return window.__sondaClique;`, 5000).then(() => true, () => false)) return;
    }
    throw new Error(`o clique em ${seletor} não chegou à página`);
  }

  // Another program's drag source on the window's display, dragged by the pointer in small
  // steps (the toolkit starts a drag only after the pointer has moved a little).
  async function arrastarArquivos(caminhos: string[], seletor: string, { soltar = true } = {}) {
    const fonte = spawn(ARRASTO, caminhos, { env: ambiente, stdio: ["ignore", "pipe", "pipe"] });
    let registroFonte = "";
    fonte.stderr!.on("data", (d) => (registroFonte += d));
    try {
      await new Promise<void>((ok, falha) => {
        fonte.stdout!.on("data", (d) => String(d).includes("pronto") && ok());
        fonte.once("error", falha);
        fonte.once("exit", (codigo) => falha(new Error(`a fonte do arrasto terminou (${codigo})`)));
      });
      const f = await geometria(await janelaDe(fonte.pid!));
      const [x, y] = await pontoLivre(seletor);
      const [fx, fy] = [f.x + Math.round(f.largura / 2), f.y + Math.round(f.altura / 2)];
      const passos = [0.25, 0.5, 0.75, 1].flatMap((t) => ["mousemove", String(Math.round(fx + (x - fx) * t)), String(Math.round(fy + (y - fy) * t)), "sleep", "0.15"]);
      const volta = soltar ? [] : ["mousemove", String(fx), String(fy), "sleep", "0.3"];
      await xdotool("mousemove", String(fx), String(fy), "mousedown", "1", "mousemove", String(fx + 8), String(fy + 8), "sleep", "0.15", ...passos, "mousemove", String(x + 1), String(y + 1), "sleep", "0.3", ...volta, "mouseup", "1");
    } catch (e) {
      throw new Error(`${(e as Error).message}\n${registroFonte}`, { cause: e });
    } finally {
      fonte.kill();
    }
  }

  return {
    pid: sonda.pid!,
    perfil,
    pastaDownloads: join(perfil, "Downloads"),
    ambiente,
    avaliar,
    esperar,
    aoEscolherArquivos: (caminhos) => void escolhas.push(caminhos),
    aoDialogo: (f) => void (tratar = f),
    dialogos,
    proximoDialogo: () => new Promise((ok) => esperandoDialogo.push(ok)),
    downloads,
    proximoDownload,
    async baixar(acao, ms) {
      const antes = downloads.length;
      await acao();
      return downloads[antes] ?? proximoDownload(ms);
    },
    recusados,
    errosPagina: () => avaliar<string[]>("return [...window.__errosSonda];"),
    registro: () => erros,
    async preencher(seletor, valor) {
      const ok = await avaliar<boolean>(`
        const campo = document.querySelector(${JSON.stringify(seletor)});
        if (!campo) return false;
        const prototipo = campo instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
        Object.getOwnPropertyDescriptor(prototipo, "value").set.call(campo, ${JSON.stringify(valor)});
        campo.dispatchEvent(new Event("input", { bubbles: true }));
        return true;`);
      if (!ok) throw new Error(`nenhum campo ${seletor} na página`);
    },
    clicar: cliqueReal,
    async clicarSobre(seletor) {
      const [x, y] = (await centroNaTela(seletor)).ponto;
      await xdotool("mousemove", String(x), String(y), "click", "1");
    },
    arrastarArquivos,
    async clicarTexto(texto, entre = "button, a, label, [role=tab], [role=menuitem]") {
      await esperar(
        `document.querySelectorAll("[data-sonda-alvo]").forEach((e) => e.removeAttribute("data-sonda-alvo"));
        const el = [...document.querySelectorAll(${JSON.stringify(entre)})].find((e) => e.textContent.trim() === ${JSON.stringify(texto)});
        el?.setAttribute("data-sonda-alvo", "");
        return Boolean(el);`,
        10000,
      ).catch(() => {
        throw new Error(`nenhum elemento com o texto "${texto}" na página`);
      });
      await cliqueReal("[data-sonda-alvo]");
    },
    async digitar(texto) {
      await xdotool("type", "--delay", "20", "--window", await idJanela(), texto);
    },
    async tecla(nome) {
      await xdotool("key", "--window", await idJanela(), nome);
    },
    async redimensionar(largura, altura) {
      await enviar({ tamanho: [largura, altura] });
      await esperar(`return innerWidth === ${largura} && innerHeight === ${altura};`, 10000);
    },
    async capturar(arquivo) {
      await executar("import", ["-window", "root", arquivo], ambiente);
    },
    async pedirFechamento() {
      await enviar({ fecharJanela: true });
    },
    fechou: (ms) => Promise.race([terminou.then(() => true), new Promise<boolean>((ok) => setTimeout(() => ok(false), ms))]),
    fechar: fecharTudo,
  };
}
