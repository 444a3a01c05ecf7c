// Reading a scene onto a field's grid, from band files made here in memory.
#include "imagens/gdal.hpp"
#include "imagens/leitor.hpp"

#include <cmath>
#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>

using namespace lavrinox::imagens;
using nlohmann::json;

namespace {

// Band files are opened under their addresses as given.
class FonteLocal : public Fonte {
public:
  std::vector<Cena> buscar(const Contorno &, const std::string &, const std::string &) override { return {}; }
  std::string nomeGdal(const std::string &href) const override { return href; }
  std::string identidade() const override { return "local"; }
};

// A WGS84 GeoTIFF of one band: `valor(coluna, linha)` for each pixel of `passo` degrees.
template <typename T>
void gravarBanda(const std::string &nome, GDALDataType tipo, double oeste, double norte, double passo, int largura,
                 int altura, const std::function<T(int, int)> &valor) {
  GDALDatasetH d = GDALCreate(GDALGetDriverByName("GTiff"), nome.c_str(), largura, altura, 1, tipo, nullptr);
  ASSERT_TRUE(d);
  double gt[6] = {oeste, passo, 0, norte, 0, -passo};
  GDALSetGeoTransform(d, gt);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 4326);
  char *wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  GDALSetProjection(d, wkt);
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  std::vector<T> v(static_cast<size_t>(largura) * altura);
  for (int l = 0; l < altura; ++l)
    for (int c = 0; c < largura; ++c)
      v[static_cast<size_t>(l) * largura + c] = valor(c, l);
  GDALRasterBandH b = GDALGetRasterBand(d, 1);
  GDALSetRasterNoDataValue(b, 0);
  ASSERT_EQ(GDALRasterIO(b, GF_Write, 0, 0, largura, altura, v.data(), largura, altura, tipo, 0, 0), CE_None);
  GDALClose(d);
}

} // namespace

TEST(Leitor, ContornoSemCentroDeCelulaLeOPixelSobOCentroide) {
  iniciarGdal();
  // A strip 1 m wide along the diagonal of about 90 × 90 m: no cell centre in it.
  double x0 = -51, y0 = -15, x1 = -50.9992, y1 = -14.9992, w = 1e-5;
  auto faixa = *lerContorno(
      {{"type", "Polygon"},
       {"coordinates", {{{x0, y0}, {x0 + w, y0}, {x1, y1 - w}, {x1, y1}, {x1 - w, y1}, {x0, y0 + w}, {x0, y0}}}}});
  Grade g = gradeDoContorno(faixa);
  std::optional<std::array<double, 2>> ponto;
  auto dentro = celulasDentro(g, faixa, &ponto);
  ASSERT_TRUE(ponto);
  size_t k = std::find(dentro.begin(), dentro.end(), 1) - dentro.begin();
  ASSERT_LT(k, dentro.size());
  auto [lonC, latC] = *ponto;
  double lonK = g.oeste + (static_cast<double>(k % g.largura) + 0.5) * g.passoLon();
  ASSERT_GT(std::abs(lonK - lonC), 1e-6);

  // Pixels of 1e-4° with a column edge between the centroid and the centre
  // of its cell, the centroid mid-row: NDVI 0.6 in the centroid's pixel, 0.2
  // everywhere else.
  double passo = 1e-4, borda = (lonC + lonK) / 2;
  double oeste = borda - 20 * passo, norte = latC + 20.5 * passo;
  int colC = lonC < borda ? 19 : 20, linC = 20;
  auto doCentroide = [&](int c, int l) { return c == colC && l == linC; };
  const std::string pasta = "/vsimem/lavrinox-leitor/";
  gravarBanda<uint16_t>(pasta + "B04.tif", GDT_UInt16, oeste, norte, passo, 40, 40,
                        [&](int c, int l) { return doCentroide(c, l) ? 1000 : 2000; });
  gravarBanda<uint16_t>(pasta + "B08.tif", GDT_UInt16, oeste, norte, passo, 40, 40,
                        [&](int c, int l) { return doCentroide(c, l) ? 4000 : 3000; });
  gravarBanda<uint8_t>(pasta + "SCL.tif", GDT_Byte, oeste, norte, passo, 40, 40, [](int, int) { return 4; });
  Cena cena;
  cena.vermelho.href = pasta + "B04.tif";
  cena.infravermelho.href = pasta + "B08.tif";
  cena.classificacao.href = pasta + "SCL.tif";
  FonteLocal fonte;

  auto v = ndviDaCena(fonte, cena, g, dentro, 5, ponto);
  EXPECT_NEAR(v[k], 0.6, 1e-6);
  for (size_t i = 0; i < v.size(); ++i)
    EXPECT_TRUE(i == k || std::isnan(v[i])) << i;
  // Under the cell's own centre lies the neighbouring pixel.
  EXPECT_NEAR(ndviDaCena(fonte, cena, g, dentro, 5)[k], 0.2, 1e-6);
  for (const char *b : {"B04.tif", "B08.tif", "SCL.tif"})
    VSIUnlink((pasta + b).c_str());
}
