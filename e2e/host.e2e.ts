// Sign-in inside the desktop host's own web view (WebKitGTK under a virtual display):
// the embedded origin, CORS to the service, crypto.randomUUID and local storage that
// survives a restart of the host.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, test } from "vitest";
import { abrirJanela } from "./apoio/host";
import { iniciarServico, type Servico } from "./apoio/servico";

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

const BOTAO_SAIR = `[...document.querySelectorAll("header button")].find((b) => b.textContent.trim() === "Sair")`;

test("a user signs in inside the host window and the session survives a restart of the host", async () => {
  const primeira = await abrirJanela({ servico: servico.base, perfil });
  try {
    await primeira.esperar(`return document.getElementById("login-senha");`);
    await primeira.preencher("#login-email", USUARIO.email);
    await primeira.preencher("#login-senha", USUARIO.senha);
    await primeira.avaliar(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Entrar").click();`);
    await primeira.esperar(`return ${BOTAO_SAIR};`);
    expect(
      await primeira.avaliar(`return [location.origin + location.pathname, Boolean(localStorage.getItem("lavrinox.accessToken")),
        Boolean(localStorage.getItem("lavrinox.refreshToken")), typeof crypto.randomUUID()];`),
    ).toEqual(["lavrinox://localhost/index.html", true, true, "string"]);
    expect(primeira.recusados).toEqual([]);
  } finally {
    await primeira.fechar();
  }

  const segunda = await abrirJanela({ servico: servico.base, perfil });
  try {
    await segunda.esperar(`return ${BOTAO_SAIR} || document.getElementById("login-senha");`);
    expect(await segunda.avaliar(`return [Boolean(${BOTAO_SAIR}), document.body.innerText.includes(${JSON.stringify(USUARIO.nome)})];`)).toEqual([
      true,
      true,
    ]);
  } finally {
    await segunda.fechar();
  }
}, 120000);
