import { defineConfig, loadEnv, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { enderecosBuild } from "./app/enderecosBuild";
import { politicaSeguranca } from "./app/politicaSeguranca";

const raiz = fileURLToPath(new URL(".", import.meta.url));

// The window's content security policy, from the same settings the page is built with;
// the desktop host serves it with every page of its asset table.
function politicaDaJanela(env: Record<string, string>): Plugin {
  return {
    name: "lavrinox-politica-seguranca",
    apply: "build",
    generateBundle() {
      this.emitFile({ type: "asset", fileName: ".politica-seguranca", source: politicaSeguranca(enderecosBuild(env)) });
    },
  };
}

// The page is served by the desktop host from its embedded table and, in tests,
// from loopback; both serve dist/ at the root of their origin.
export default defineConfig(({ mode }) => ({
  root: raiz,
  base: "/",
  // Icons rendered by the build; see app/marca/gerar.mjs.
  publicDir: fileURLToPath(new URL("./app/marca/gerado/publico", import.meta.url)),
  envPrefix: "LAVRINOX_",
  plugins: [react(), politicaDaJanela(loadEnv(mode, raiz, "LAVRINOX_"))],
  build: {
    outDir: fileURLToPath(new URL("../dist", import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
}));
