import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// The frame's benchmarks inside the desktop window (and Chromium next to it), one file at a time.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["*.medir.ts"],
    environment: "node",
    testTimeout: 600000,
    hookTimeout: 120000,
    fileParallelism: false,
  },
});
