import type { EnderecosBuild } from "./enderecosBuild";

/** The origin of an address as a policy source; a "{s}" sub-domain becomes a wildcard. */
export function fonteDaPolitica(endereco: string): string {
  const m = /^([a-z][a-z0-9+.-]*):\/\/([^/?#]+)/i.exec(endereco.trim());
  if (!m || /[\s;,']/.test(m[2])) throw new Error(`endereço inválido para a política de segurança: ${endereco}`);
  return `${m[1].toLowerCase()}://${m[2].replace(/^\{s\}\./, "*.").toLowerCase()}`;
}

/**
 * The content security policy of the window's pages: scripts, styles and images from
 * the asset table itself, calls to the service and the place search, map tiles, and the
 * page's own blob: workers and data:/blob: images. No eval, no frames, no plug-ins, no
 * form posts, nothing from local files.
 */
export function politicaSeguranca(e: EnderecosBuild): string {
  const mapas = [fonteDaPolitica(e.imagens), fonteDaPolitica(e.ruas)];
  const chamadas = [fonteDaPolitica(e.servico), fonteDaPolitica(e.buscaLugares), ...mapas];
  return [
    "default-src 'none'",
    "script-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    `img-src 'self' data: blob: ${mapas.join(" ")}`,
    `connect-src 'self' blob: data: ${[...new Set(chamadas)].join(" ")}`,
    "worker-src 'self' blob:",
    "font-src 'self' data:",
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
    "frame-ancestors 'none'",
  ].join("; ");
}
