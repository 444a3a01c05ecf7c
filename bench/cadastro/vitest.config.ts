import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Registry, home and analyses-list benchmarks, one file at a time.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["*.medir.ts"],
    environment: "node",
    testTimeout: 1800000,
    hookTimeout: 600000,
    fileParallelism: false,
  },
});
