import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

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
