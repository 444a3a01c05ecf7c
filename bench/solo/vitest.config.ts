import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Runs the soil benchmarks as one Node process that can force garbage collection.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["medir.ts"],
    environment: "node",
    testTimeout: 600000,
    pool: "forks",
    execArgv: ["--expose-gc"],
  },
});
