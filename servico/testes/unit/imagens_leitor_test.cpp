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

// A scene of 40 × 40 pixels of `passo` degrees from (oeste, norte), under
// `pasta`: NDVI 0.6 in the pixel (coluna, linha), 0.2 in every other, all clean.
Cena cenaDeUmPixel(const std::string &pasta, double oeste, double norte, double passo, int coluna, int linha) {
  auto nele = [=](int c, int l) { return c == coluna && l == linha; };
  gravarBanda<uint16_t>(pasta + "B04.tif", GDT_UInt16, oeste, norte, passo, 40, 40,
                        [&](int c, int l) { return nele(c, l) ? 1000 : 2000; });
  gravarBanda<uint16_t>(pasta + "B08.tif", GDT_UInt16, oeste, norte, passo, 40, 40,
                        [&](int c, int l) { return nele(c, l) ? 4000 : 3000; });
  gravarBanda<uint8_t>(pasta + "SCL.tif", GDT_Byte, oeste, norte, passo, 40, 40, [](int, int) { return 4; });
  Cena cena;
  cena.vermelho.href = pasta + "B04.tif";
  cena.infravermelho.href = pasta + "B08.tif";
  cena.classificacao.href = pasta + "SCL.tif";
  return cena;
}

void apagarCena(const Cena &c) {
  for (const auto *b : {&c.vermelho, &c.infravermelho, &c.classificacao})
    VSIUnlink(b->href.c_str());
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
  Cena cena = cenaDeUmPixel("/vsimem/lavrinox-leitor/", borda - 20 * passo, latC + 20.5 * passo, passo,
                            lonC < borda ? 19 : 20, 20);
  FonteLocal fonte;

  auto v = ndviDaCena(fonte, cena, g, dentro, 5, ponto);
  EXPECT_NEAR(v[k], 0.6, 1e-6);
  for (size_t i = 0; i < v.size(); ++i)
    EXPECT_TRUE(i == k || std::isnan(v[i])) << i;
  // Under the cell's own centre lies the neighbouring pixel.
  EXPECT_NEAR(ndviDaCena(fonte, cena, g, dentro, 5)[k], 0.2, 1e-6);
  apagarCena(cena);
}

TEST(Leitor, TalhaoEmLMenorQueUmaCelulaLeUmPixelDoProprioL) {
  iniciarGdal();
  // An L of arms 1e-5° wide and 8e-5° long inside one cell: its centroid,
  // about 2.37e-5° from each outer side, lies in the bend, off the L.
  double x0 = -51, y0 = -15, u = 1e-5;
  auto l = *lerContorno({{"type", "Polygon"},
                         {"coordinates",
                          {{{x0, y0},
                            {x0 + 8 * u, y0},
                            {x0 + 8 * u, y0 + u},
                            {x0 + u, y0 + u},
                            {x0 + u, y0 + 8 * u},
                            {x0, y0 + 8 * u},
                            {x0, y0}}}}});
  Grade g = gradeDoContorno(l);
  ASSERT_EQ(g.celulas(), 1u);
  std::optional<std::array<double, 2>> ponto;
  auto dentro = celulasDentro(g, l, &ponto);
  ASSERT_TRUE(ponto);
  ASSERT_EQ(dentro[0], 1);
  double latC = y0 + 35.5 / 15 * u; // the centroid's parallel
  EXPECT_NEAR((*ponto)[1], latC, 1e-9);

  // Pixels of 1e-5° with a column edge between the western arm and the
  // centroid: 0.6 in the arm's pixel, 0.2 in the centroid's and every other.
  double passo = u, borda = x0 + 1.5 * u;
  Cena cena = cenaDeUmPixel("/vsimem/lavrinox-leitor-l/", borda - 20 * passo, latC + 20.5 * passo, passo, 19, 20);
  FonteLocal fonte;
  EXPECT_NEAR(ndviDaCena(fonte, cena, g, dentro, 5, ponto)[0], 0.6, 1e-6);
  apagarCena(cena);
}
