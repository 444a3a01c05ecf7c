import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// One child process per file (so the peak RSS of a file is its own), files one after another.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["*.medir.ts"],
    environment: "node",
    testTimeout: 900000,
    pool: "forks",
    isolate: true,
    fileParallelism: false,
    execArgv: ["--expose-gc"],
  },
});
