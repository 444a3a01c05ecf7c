import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

const raiz = fileURLToPath(new URL(".", import.meta.url));

// The page is served by the desktop host from its embedded table and, in tests,
// from loopback; both serve dist/ at the root of their origin.
export default defineConfig({
  root: raiz,
  base: "/",
  // Icons rendered by the build; see app/marca/gerar.mjs.
  publicDir: fileURLToPath(new URL("./app/marca/gerado/publico", import.meta.url)),
  envPrefix: "LAVRINOX_",
  plugins: [react()],
  build: {
    outDir: fileURLToPath(new URL("../dist", import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
});
