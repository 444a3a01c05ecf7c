// TLS: with a certificate and a key the service answers HTTPS only.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { request } from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { BINARIO, iniciarServico, pararEApagar, type Servico } from "./apoio";

let pasta: string;
let s: Servico;
beforeAll(async () => {
  pasta = mkdtempSync(path.join(tmpdir(), "lavrinox-tls-"));
  const r = spawnSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", path.join(pasta, "chave.pem"), "-out", path.join(pasta, "cert.pem")]);
  expect(r.status).toBe(0);
  s = await iniciarServico({ args: ["--certificado", path.join(pasta, "cert.pem"), "--chave", path.join(pasta, "chave.pem")] });
});
afterAll(async () => {
  await pararEApagar(s);
  rmSync(pasta, { recursive: true, force: true });
});

function obter(url: string): Promise<{ status: number; corpo: string }> {
  return new Promise((resolve, reject) => {
    const req = request(url, { ca: readFileSync(path.join(pasta, "cert.pem")) }, (res) => {
      let corpo = "";
      res.on("data", (b) => (corpo += b));
      res.on("end", () => resolve({ status: res.statusCode ?? 0, corpo }));
    });
    req.on("error", reject);
    req.end();
  });
}

describe("TLS", () => {
  it("announces https and answers the wire form over it", async () => {
    expect(s.url.startsWith("https://127.0.0.1:")).toBe(true);
    const r = await obter(`${s.url}/trpc/auth.me`);
    expect(r.status).toBe(401);
    expect(JSON.parse(r.corpo).error.data.code).toBe("UNAUTHORIZED");
  });

  it("refuses to start with a missing certificate", () => {
    const r = spawnSync(BINARIO, ["--dados", path.join(pasta, "d"), "--porta", "0",
      "--certificado", path.join(pasta, "nao-existe.pem"), "--chave", path.join(pasta, "nao-existe.pem")], { encoding: "utf8", timeout: 5000 });
    expect(r.status).not.toBe(0);
    expect(r.stderr).toMatch(/certificado/);
  });
});
