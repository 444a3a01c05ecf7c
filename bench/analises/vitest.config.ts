import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import { fonteRelatorio } from "../../web/relatorios/pdf/pluginFonte";

// Analysis benchmarks, one file at a time.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  plugins: [fonteRelatorio()],
  test: {
    include: ["*.medir.ts"],
    environment: "node",
    testTimeout: 900000,
    hookTimeout: 300000,
    fileParallelism: false,
  },
});
