"""The reference the imagery benchmark is run next to: the same work as the
service's series and composite, in one Python process with GDAL and numpy,
over the same catalogue and band files: the STAC search over the outline and
period (page by page), each scene's window, the dates, the per-cell median.

stdin: {"grade": {"largura", "altura", "bbox"}, "contorno": a GeoJSON geometry,
"catalogo": the STAC API, "colecao", "inicio", "fim" (YYYY-MM-DD), "vias":
lanes reading at once}.
stdout: {"inicio": s to import and set GDAL up, "busca", "datas", "composicao_s":
s of each part, "pipeline": s of all of them, "cenas": scenes found,
"datas_limpas": [{"data", "ndviMedio"}], "composicao": cells (null: no data)}.
"""
import time

t0 = time.perf_counter()
import json
import sys
import urllib.request
import warnings
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from osgeo import gdal, ogr

gdal.UseExceptions()
for chave, valor in {
    "GDAL_DISABLE_READDIR_ON_OPEN": "EMPTY_DIR",
    "GDAL_PAM_ENABLED": "NO",
    "GDAL_HTTP_MERGE_CONSECUTIVE_RANGES": "YES",
    "CPL_VSIL_CURL_CACHE_SIZE": "67108864",
}.items():
    gdal.SetConfigOption(chave, valor)
inicio = time.perf_counter() - t0

cfg = json.load(sys.stdin)
t1 = time.perf_counter()


def banda(asset):
    """A band's address with its own raster:bands scale and offset."""
    rb = (asset.get("raster:bands") or [{}])[0]
    return {"href": asset["href"], "escala": rb.get("scale", 1), "deslocamento": rb.get("offset", 0)}


def buscar():
    corpo = {
        "collections": [cfg["colecao"]],
        "intersects": cfg["contorno"],
        "datetime": f"{cfg['inicio']}T00:00:00Z/{cfg['fim']}T23:59:59Z",
        "limit": 100,
    }
    cenas = []
    while corpo is not None:
        pedido = urllib.request.Request(
            cfg["catalogo"] + "/search", json.dumps(corpo).encode(), {"content-type": "application/json"}
        )
        with urllib.request.urlopen(pedido) as r:
            pagina = json.load(r)
        for item in pagina["features"]:
            a = item["assets"]
            cenas.append({
                "data": item["properties"]["datetime"][:10],
                "vermelho": banda(a["red"]),
                "infravermelho": banda(a["nir"]),
                "classificacao": a["scl"]["href"],
            })
        proxima = next((l for l in pagina.get("links", []) if l.get("rel") == "next"), None)
        corpo = {**corpo, **proxima["body"]} if proxima else None
    return [c for c in cenas if cfg["inicio"] <= c["data"] <= cfg["fim"]]


todas = buscar()
t_busca = time.perf_counter()
g = cfg["grade"]
w, s, e, n = g["bbox"]
largura, altura = g["largura"], g["altura"]


def warp(href, tipo):
    ds = gdal.Warp(
        "", "/vsicurl/" + href, format="MEM", outputBounds=(w, s, e, n), width=largura, height=altura,
        dstSRS="EPSG:4326", resampleAlg="near", outputType=tipo, warpOptions=["INIT_DEST=0"],
    )
    return ds.GetRasterBand(1).ReadAsArray()


# Cells whose centre lies inside the outline.
mem = gdal.GetDriverByName("MEM").Create("", largura, altura, 1, gdal.GDT_Byte)
mem.SetGeoTransform([w, (e - w) / largura, 0, n, 0, -(n - s) / altura])
mem.SetProjection("EPSG:4326")
vetor = ogr.GetDriverByName("Memory").CreateDataSource("")
camada = vetor.CreateLayer("c", mem.GetSpatialRef(), ogr.wkbMultiPolygon)
feicao = ogr.Feature(camada.GetLayerDefn())
feicao.SetGeometry(ogr.CreateGeometryFromJson(json.dumps(cfg["contorno"])))
camada.CreateFeature(feicao)
gdal.RasterizeLayer(mem, [1], camada, burn_values=[1])
dentro = mem.GetRasterBand(1).ReadAsArray().astype(bool)


def cena(c):
    scl = warp(c["classificacao"], gdal.GDT_Byte)
    limpa = dentro & np.isin(scl, (4, 5, 6))
    ndvi = np.full((altura, largura), np.nan, dtype=np.float32)
    if not limpa.any():
        return ndvi
    vb, nb = c["vermelho"], c["infravermelho"]
    bruto_v = warp(vb["href"], gdal.GDT_UInt16)
    bruto_n = warp(nb["href"], gdal.GDT_UInt16)
    v = bruto_v * vb["escala"] + vb["deslocamento"]
    iv = bruto_n * nb["escala"] + nb["deslocamento"]
    ok = limpa & (bruto_v != 0) & (bruto_n != 0) & (v > 0) & (iv > 0)
    ndvi[ok] = ((iv - v) / (iv + v))[ok]
    return ndvi


with ThreadPoolExecutor(cfg.get("vias", 1)) as vias:
    lidas = list(vias.map(cena, todas))

# Scenes of one date fill each other's gaps; a date counts with 60 % of the field clean.
por_data = {}
for c, ndvi in zip(todas, lidas):
    if c["data"] in por_data:
        junto = por_data[c["data"]]
        vazio = np.isnan(junto)
        junto[vazio] = ndvi[vazio]
    else:
        por_data[c["data"]] = ndvi.copy()
total = int(dentro.sum())
datas, limpas = [], []
for data in sorted(por_data):
    ndvi = por_data[data]
    validas = ~np.isnan(ndvi) & dentro
    if total and validas.sum() >= 0.6 * total:
        datas.append({"data": data, "ndviMedio": float(ndvi[validas].mean())})
        limpas.append(ndvi)
t_datas = time.perf_counter()
composicao = []
if limpas:
    with warnings.catch_warnings():
        # Cells with no value in any pass stay NaN.
        warnings.simplefilter("ignore", RuntimeWarning)
        mediana = np.nanmedian(np.stack(limpas), axis=0)
    composicao = [None if np.isnan(x) else float(x) for x in mediana.ravel()]
t_fim = time.perf_counter()
json.dump({
    "inicio": inicio,
    "busca": t_busca - t1,
    "datas": t_datas - t_busca,
    "composicao_s": t_fim - t_datas,
    "pipeline": t_fim - t1,
    "cenas": len(todas),
    "datas_limpas": datas,
    "composicao": composicao,
}, sys.stdout)
