// Token lifecycle: expiry gives 401, refresh rotates, a replayed refresh token
// ends the session, and disabling, removal or a password reset end open sessions.
import { spawnSync } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  BINARIO, alteracaoCrua, cliente, codigo, consultaCrua, emailUnico, entrar, esperar, falha, iniciarServico,
  pararEApagar, registrar, type Servico,
} from "./apoio";

const VALIDADE = 5; // seconds of an access token in the expiry case's own service

let s: Servico;
beforeAll(async () => {
  s = await iniciarServico();
});
afterAll(() => pararEApagar(s));

async function adminPlataforma(email: string, senha: string) {
  const r = spawnSync(BINARIO, ["admin-plataforma", "--dados", s.dados, "--email", email, "--custo-senha", "minimo"], {
    input: senha + "\n",
    encoding: "utf8",
  });
  expect(r.status, r.stderr).toBe(0);
  return entrar(s.url, email, senha);
}

describe("access and refresh tokens", () => {
  it("an expired access token gets 401; a refresh gives a working pair", async () => {
    const curta = await iniciarServico({ args: ["--validade-acesso", String(VALIDADE)] });
    try {
      const c = await registrar(curta.url);
      expect((await consultaCrua(curta.url, "auth.me", undefined, c.tokens.accessToken)).status).toBe(200);
      await esperar(VALIDADE * 1000 + 1100);
      const expirado = await consultaCrua(curta.url, "auth.me", undefined, c.tokens.accessToken);
      expect(expirado.status).toBe(401);
      expect(expirado.corpo.error.data.code).toBe("UNAUTHORIZED");
      const novo = await cliente(curta.url).auth.refresh.mutate({ refreshToken: c.tokens.refreshToken });
      expect(novo.refreshToken).not.toBe(c.tokens.refreshToken);
      expect((await consultaCrua(curta.url, "auth.me", undefined, novo.accessToken)).corpo.result.data.email).toBe(c.email);
    } finally {
      await pararEApagar(curta);
    }
  });

  it("a replayed refresh token is refused and revokes the whole session", async () => {
    const c = await registrar(s.url);
    const api = cliente(s.url);
    const segundo = await api.auth.refresh.mutate({ refreshToken: c.tokens.refreshToken });
    const replay = await alteracaoCrua(s.url, "auth.refresh", { refreshToken: c.tokens.refreshToken });
    expect(replay.status).toBe(401);
    // The legitimate newer pair dies with it.
    expect((await consultaCrua(s.url, "auth.me", undefined, segundo.accessToken)).status).toBe(401);
    expect(codigo(await falha(api.auth.refresh.mutate({ refreshToken: segundo.refreshToken })))).toBe("UNAUTHORIZED");
    // Other sessions of the same user go on.
    await expect(entrar(s.url, c.email, c.senha)).resolves.toBeTruthy();
  });

  it("refuses an unknown refresh token, and refresh works without an authorization header", async () => {
    const r = await alteracaoCrua(s.url, "auth.refresh", { refreshToken: "inventado" });
    expect(r.status).toBe(401);
    expect(r.corpo.error.message).toMatch(/Sessão expirada/);
  });

  it("a token of another signing secret is refused", async () => {
    const outro = await iniciarServico();
    try {
      const c = await registrar(outro.url);
      expect((await consultaCrua(s.url, "auth.me", undefined, c.tokens.accessToken)).status).toBe(401);
    } finally {
      await pararEApagar(outro);
    }
  });
});

describe("ending open sessions", () => {
  it("disabling a user ends their sessions at once and refuses sign-in until re-enabled", async () => {
    const admin = await adminPlataforma(emailUnico("adm"), "senha-admin-1");
    // A member, not the organisation's one administrator (which cannot be disabled).
    const dono = await registrar(s.url);
    const email = emailUnico("desativado");
    await dono.api.org.createMember.mutate({ nome: "Desativado", email, senha: "senha-membro", role: "AGRONOMO" });
    const c = await entrar(s.url, email, "senha-membro");
    const id = (await c.me()).id;
    await admin.api.platform.setDisabled.mutate({ userId: id, disabled: true });
    expect((await consultaCrua(s.url, "auth.me", undefined, c.tokens.accessToken)).status).toBe(401);
    expect((await alteracaoCrua(s.url, "auth.refresh", { refreshToken: c.tokens.refreshToken })).status).toBe(401);
    const recusa = await falha(entrar(s.url, c.email, c.senha));
    expect(recusa.message).toMatch(/desativada/);
    await admin.api.platform.setDisabled.mutate({ userId: id, disabled: false });
    await expect(entrar(s.url, c.email, c.senha)).resolves.toBeTruthy();
  });

  it("removal from the organisation ends the member's access there", async () => {
    const dono = await registrar(s.url);
    const email = emailUnico("rem");
    await dono.api.org.createMember.mutate({ nome: "Removido", email, senha: "senha-membro", role: "AGRONOMO" });
    const m = await entrar(s.url, email, "senha-membro");
    const id = (await m.me()).id;
    await dono.api.org.removeMember.mutate({ userId: id });
    expect((await consultaCrua(s.url, "producers.list", undefined, m.tokens.accessToken)).status).toBe(401);
    expect((await alteracaoCrua(s.url, "auth.refresh", { refreshToken: m.tokens.refreshToken })).status).toBe(401);
    const denovo = await entrar(s.url, email, "senha-membro");
    expect((await denovo.me()).orgAtual).toBeNull();
  });

  it("a member password reset by the admin ends the member's sessions", async () => {
    const dono = await registrar(s.url);
    const email = emailUnico("rst");
    await dono.api.org.createMember.mutate({ nome: "Membro", email, senha: "senha-membro", role: "OPERADOR" });
    const m = await entrar(s.url, email, "senha-membro");
    await dono.api.org.resetMemberPassword.mutate({ userId: (await m.me()).id, novaSenha: "senha-nova-1" });
    expect((await consultaCrua(s.url, "auth.me", undefined, m.tokens.accessToken)).status).toBe(401);
    await falha(entrar(s.url, email, "senha-membro"));
    await expect(entrar(s.url, email, "senha-nova-1")).resolves.toBeTruthy();
  });

  it("a platform password reset ends the user's sessions", async () => {
    const admin = await adminPlataforma(emailUnico("adm"), "senha-admin-2");
    const c = await registrar(s.url);
    await admin.api.platform.resetPassword.mutate({ userId: (await c.me()).id, novaSenha: "trocada-123" });
    expect((await consultaCrua(s.url, "auth.me", undefined, c.tokens.accessToken)).status).toBe(401);
    await expect(entrar(s.url, c.email, "trocada-123")).resolves.toBeTruthy();
  });
});

// A query asked twice is answered the second time from the shared caches
// (token check and answer); whatever ends or narrows the caller's access must
// still refuse the next call.
describe("a kept answer never outlives the caller's access", () => {
  interface Alvo {
    token: string;
    proc: string;
    /** Ends or narrows the access; answers the status the next call gets. */
    cortar(): Promise<number>;
  }
  async function membro(role: string) {
    const dono = await registrar(s.url);
    const email = emailUnico("alvo");
    await dono.api.org.createMember.mutate({ nome: "Alvo", email, senha: "senha-membro", role });
    const m = await entrar(s.url, email, "senha-membro");
    return { dono, m, id: (await m.me()).id };
  }
  const CASOS: [string, () => Promise<Alvo>][] = [
    ["password changed in another session", async () => {
      const c = await registrar(s.url);
      const outra = await entrar(s.url, c.email, c.senha);
      return { token: outra.tokens.accessToken, proc: "fields.list", cortar: async () => {
        await c.api.auth.changePassword.mutate({ senhaAtual: c.senha, novaSenha: "trocada-456" });
        return 401;
      } };
    }],
    ["refresh token replayed", async () => {
      const c = await registrar(s.url);
      return { token: c.tokens.accessToken, proc: "producers.list", cortar: async () => {
        await cliente(s.url).auth.refresh.mutate({ refreshToken: c.tokens.refreshToken });
        expect((await alteracaoCrua(s.url, "auth.refresh", { refreshToken: c.tokens.refreshToken })).status).toBe(401);
        return 401;
      } };
    }],
    ["user disabled by the platform", async () => {
      const admin = await adminPlataforma(emailUnico("adm"), "senha-admin-3");
      const { m, id } = await membro("AGRONOMO");
      return { token: m.tokens.accessToken, proc: "auth.me", cortar: async () => {
        await admin.api.platform.setDisabled.mutate({ userId: id, disabled: true });
        return 401;
      } };
    }],
    ["member removed from the organisation", async () => {
      const { dono, m, id } = await membro("AGRONOMO");
      return { token: m.tokens.accessToken, proc: "analyses.listAll", cortar: async () => {
        await dono.api.org.removeMember.mutate({ userId: id });
        return 401;
      } };
    }],
    ["member password reset by the administrator", async () => {
      const { dono, m, id } = await membro("OPERADOR");
      return { token: m.tokens.accessToken, proc: "farms.list", cortar: async () => {
        await dono.api.org.resetMemberPassword.mutate({ userId: id, novaSenha: "senha-nova-2" });
        return 401;
      } };
    }],
    ["member demoted below the procedure's role", async () => {
      const { dono, m, id } = await membro("ADMIN");
      return { token: m.tokens.accessToken, proc: "org.members", cortar: async () => {
        await dono.api.org.updateMemberRole.mutate({ userId: id, role: "AGRONOMO" });
        return 403;
      } };
    }],
    ["platform administrator right withdrawn", async () => {
      const admin = await adminPlataforma(emailUnico("adm"), "senha-admin-4");
      const outro = await adminPlataforma(emailUnico("adm"), "senha-admin-5");
      const id = (await outro.me()).id;
      return { token: outro.tokens.accessToken, proc: "platform.usuarios", cortar: async () => {
        await admin.api.platform.setAdmin.mutate({ userId: id, isPlatformAdmin: false });
        return 403;
      } };
    }],
  ];
  it.each(CASOS)("%s", async (_, preparar) => {
    const alvo = await preparar();
    const antes = await consultaCrua(s.url, alvo.proc, undefined, alvo.token);
    expect(antes.status).toBe(200);
    expect((await consultaCrua(s.url, alvo.proc, undefined, alvo.token)).texto).toBe(antes.texto);
    const esperado = await alvo.cortar();
    // Several calls, so every network thread's connection is asked.
    for (let i = 0; i < 8; i++) expect((await consultaCrua(s.url, alvo.proc, undefined, alvo.token)).status).toBe(esperado);
  });
});
