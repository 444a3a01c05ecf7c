// @vitest-environment jsdom
import { expect, test } from "vitest";

test("without #root the start stops with its message and renders nothing", async () => {
  document.body.innerHTML = "<div id='outro'></div>";
  await expect(import("./main")).rejects.toThrow("Elemento raiz #root não encontrado no index.html");
  expect(document.body.innerHTML).toBe("<div id=\"outro\"></div>");
}, 60000); // importing the start module transforms the whole page's module graph
