import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Page benchmarks: browser flows that print their figures; they assert nothing but their set-up.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["**/*.bench.e2e.ts"],
    environment: "node",
    testTimeout: 600000,
    hookTimeout: 600000,
    fileParallelism: false,
  },
});
