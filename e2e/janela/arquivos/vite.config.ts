import { defineConfig } from "vite";
import { fileURLToPath } from "node:url";

// Test page of the desktop window's file handling; built into a temporary folder.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  logLevel: "warn",
  build: { emptyOutDir: true, assetsInlineLimit: 0, chunkSizeWarningLimit: 4096 },
});
