import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import { fonteRelatorio } from "./relatorios/pdf/pluginFonte";

// Unit tests of the page's modules: pure functions run in Node, components in jsdom
// (a file opts in with a `// @vitest-environment jsdom` comment).
export default defineConfig({
  plugins: [fonteRelatorio()],
  root: fileURLToPath(new URL(".", import.meta.url)),
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["e2e/**", "node_modules/**"],
    environment: "node",
    testTimeout: 20000,
  },
});
