import { it } from "vitest";
import { medirRaster } from "./raster";

it("zonasDeRaster com 250.000 células", () => medirRaster(500));
