import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Zone-screen benchmarks, one file at a time.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["*.medir.ts"],
    environment: "node",
    testTimeout: 900000,
    hookTimeout: 300000,
    fileParallelism: false,
  },
});
