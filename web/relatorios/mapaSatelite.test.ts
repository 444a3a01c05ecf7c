import { describe, expect, it } from "vitest";
import { extensaoDosAneis, pixelX, pixelY, quadroDaExtensao, tilesDoQuadro, urlTile, zoomDaExtensao } from "./mapaSatelite";

const caixa = (lado: number) => ({ minLon: -47, minLat: -23, maxLon: -47 + lado, maxLat: -23 + lado });
const larguraPx = (lado: number, z: number) => pixelX(-47 + lado, z) - pixelX(-47, z);

describe("snapshot geometry", () => {
  it("chooses the largest zoom at which the extent fits in 1400 px", () => {
    expect(zoomDaExtensao(caixa(0.001))).toBe(19);
    // 1000 px wide at zoom 17, so 2000 px at 18.
    const lado = (1000 / (2 ** 17 * 256)) * 360;
    expect(larguraPx(lado, 18)).toBeGreaterThan(1400);
    expect(larguraPx(lado, 17)).toBeLessThanOrEqual(1400);
    expect(zoomDaExtensao(caixa(lado))).toBe(17);
    expect(zoomDaExtensao({ minLon: -170, minLat: -80, maxLon: 170, maxLat: 80 })).toBe(2);
  });

  it("makes the canvas 48 px wider and higher than the extent, rounded outwards", () => {
    const e = caixa(0.001);
    const q = quadroDaExtensao(e)!;
    expect(q.largura).toBe(Math.ceil(pixelX(e.maxLon, 19) - pixelX(e.minLon, 19) + 48));
    expect(q.altura).toBe(Math.ceil(pixelY(e.minLat, 19) - pixelY(e.maxLat, 19) + 48));
    expect(q.x0).toBe(Math.floor(pixelX(e.minLon, 19) - 24));
  });

  it("covers the canvas with whole tiles, column by column, and addresses them zoom/row/column", () => {
    const q = { z: 10, x0: 250, y0: 500, largura: 300, altura: 20 };
    expect(tilesDoQuadro(q)).toEqual([[0, 1], [0, 2], [1, 1], [1, 2], [2, 1], [2, 2]]);
    expect(urlTile(10, 3, 7)).toMatch(/\/ArcGIS\/rest\/services\/World_Imagery\/MapServer\/tile\/10\/7\/3$/);
  });

  it.each([
    ["no zone", []],
    ["zones without positions", [[[]], []]],
    ["a coordinate that is not finite", [[[[-47, -23], [NaN, -23], [-47, -22]]]]],
  ])("gives no snapshot for %s", (_caso, aneis) => {
    const e = extensaoDosAneis(aneis as number[][][][]);
    expect(e === null || quadroDaExtensao(e) === null).toBe(true);
  });
});
