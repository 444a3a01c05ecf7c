import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

// Browser flows against the built page (dist/) and a real service, one file at a time
// so each suite owns its browser and ports.
export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["**/*.e2e.ts"],
    environment: "node",
    testTimeout: 60000,
    hookTimeout: 60000,
    fileParallelism: false,
  },
});
