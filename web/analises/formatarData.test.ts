import { expect, test } from "vitest";

test.each([
  ["2025-03-14T15:20:00.000Z", "14/03/2025"],
  // Two in the morning in UTC is still the previous evening in São Paulo.
  ["2025-03-01T02:00:00.000Z", "28/02/2025"],
  ["2025-03-01", "01/03/2025"],
  ["não é data", ""],
  ["", ""],
])("%s shows as %j in America/Sao_Paulo", async (texto, esperado) => {
  process.env.TZ = "America/Sao_Paulo";
  const { formatarData } = await import("./formatarData");
  expect(formatarData(texto)).toBe(esperado);
});
