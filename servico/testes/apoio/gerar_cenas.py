"""Writes cloud-optimised GeoTIFFs from raw band values, all in one process.

stdin: a JSON list of {"arquivo", "bruto", "largura", "altura", "x0", "y1",
"passo", "tipo" ("UInt16" or "Byte"), "epsg"}; "bruto" holds the values,
row-major from the north-west corner, little-endian.
"""
import json
import sys

from osgeo import gdal

gdal.UseExceptions()

for b in json.load(sys.stdin):
    tipo = gdal.GetDataTypeByName(b["tipo"])
    mem = gdal.GetDriverByName("MEM").Create("", b["largura"], b["altura"], 1, tipo)
    mem.SetGeoTransform([b["x0"], b["passo"], 0, b["y1"], 0, -b["passo"]])
    mem.SetProjection("EPSG:%d" % b["epsg"])
    banda = mem.GetRasterBand(1)
    banda.SetNoDataValue(0)
    with open(b["bruto"], "rb") as f:
        banda.WriteRaster(0, 0, b["largura"], b["altura"], f.read())
    gdal.Translate(b["arquivo"], mem, format="COG", creationOptions=["COMPRESS=DEFLATE", "BLOCKSIZE=256"])
