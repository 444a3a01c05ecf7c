import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Integration suites of lavrinox-servico: each file starts its own service on an
// ephemeral loopback port with a fresh data folder, so files run side by side.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["**/*.test.ts"],
    exclude: ["node_modules/**"],
    environment: "node",
    testTimeout: 30000,
    hookTimeout: 30000,
  },
});
