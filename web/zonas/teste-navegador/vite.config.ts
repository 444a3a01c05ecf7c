import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

// Small page that mounts the zone map alone, for its browser tests and benchmark; built into a temporary folder.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  logLevel: "warn",
  envPrefix: "LAVRINOX_",
  plugins: [react()],
  build: { emptyOutDir: true, assetsInlineLimit: 0, chunkSizeWarningLimit: 4096 },
});
