import { defineConfig } from "vite";
import { fileURLToPath } from "node:url";

// Small page for the browser test of the PDF reader; built into a temporary folder.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  logLevel: "warn",
  build: { emptyOutDir: true, assetsInlineLimit: 0, chunkSizeWarningLimit: 4096 },
});
