// Renders the product's images from their drawings: logo, sign-in photo and icons.
// Run by the build before Vite; writes into marca/gerado/ (its publico/ folder is the site root).
import { chromium } from "playwright-core";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { svgCampo } from "./campo.mjs";

const aqui = fileURLToPath(new URL(".", import.meta.url));
const gerado = join(aqui, "gerado");
const publico = join(gerado, "publico");
mkdirSync(publico, { recursive: true });

const logo = readFileSync(join(aqui, "logo.svg"), "utf8");
const icone = readFileSync(join(aqui, "icone.svg"), "utf8");
// Touch icons are drawn full-bleed; the system rounds the corners itself.
const logoCheio = logo.replace(/<rect x="20" y="20" width="472" height="472" rx="116"/g, '<rect x="0" y="0" width="512" height="512"');

const navegador = await chromium.launch({
  executablePath: process.env.LAVRINOX_CHROMIUM ?? "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
const temporario = join(tmpdir(), "lavrinox-marca-" + process.pid);
mkdirSync(temporario, { recursive: true });
try {
  const pagina = await navegador.newPage({ deviceScaleFactor: 1 });
  async function renderizar(svg, largura, altura, destino, tipo = "png") {
    await pagina.setViewportSize({ width: largura, height: altura });
    const ajustado = svg.replace(/<svg([^>]*?) width="\d+" height="\d+"/, `<svg$1 width="${largura}" height="${altura}"`);
    await pagina.setContent(`<!doctype html><html><body style="margin:0;background:transparent">${ajustado}</body></html>`);
    await pagina.screenshot({
      path: destino,
      type: tipo,
      omitBackground: tipo === "png",
      clip: { x: 0, y: 0, width: largura, height: altura },
      ...(tipo === "jpeg" ? { quality: 84 } : {}),
    });
  }
  await renderizar(logo, 512, 512, join(gerado, "logo-lavrinox.png"));
  await renderizar(svgCampo(1200, 1500), 1200, 1500, join(gerado, "campo-login.jpg"), "jpeg");
  await renderizar(icone, 16, 16, join(publico, "favicon-16.png"));
  await renderizar(icone, 32, 32, join(publico, "favicon-32.png"));
  await renderizar(icone, 48, 48, join(temporario, "icone-48.png"));
  await renderizar(logoCheio, 180, 180, join(publico, "apple-touch-icon.png"));
  execFileSync("convert", [
    join(publico, "favicon-16.png"),
    join(publico, "favicon-32.png"),
    join(temporario, "icone-48.png"),
    join(publico, "favicon.ico"),
  ]);
} finally {
  await navegador.close();
  rmSync(temporario, { recursive: true, force: true });
}
