import { it } from "vitest";
import { medirRaster } from "./raster";

it("zonasDeRaster com 1.000.000 de células", () => medirRaster(1000));
