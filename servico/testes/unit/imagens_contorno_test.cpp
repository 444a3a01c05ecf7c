// Outlines as the field and the zone editor send them, and the grid cells
// that count as inside the field.
#include "imagens/contorno.hpp"

#include <gtest/gtest.h>
#include <numeric>

using namespace lavrinox::imagens;
using nlohmann::json;

namespace {

json quadrado(double w, double s, double e, double n) {
  return json::array({json::array({w, s}), json::array({e, s}), json::array({e, n}), json::array({w, n}),
                      json::array({w, s})});
}

json poligono(json aneis) { return {{"type", "Polygon"}, {"coordinates", aneis}}; }

size_t contar(const std::vector<uint8_t> &v) { return std::accumulate(v.begin(), v.end(), size_t{0}); }

} // namespace

TEST(Contorno, FormasAceitasERecusadas) {
  json sq = quadrado(-51, -15.01, -50.99, -15);
  struct Caso {
    const char *nome;
    json geo;
    size_t poligonos; // 0: refused
  } casos[] = {
      {"Polygon", poligono({sq}), 1},
      {"MultiPolygon",
       {{"type", "MultiPolygon"}, {"coordinates", {{sq}, {quadrado(-50, -15.01, -49.99, -15)}}}},
       2},
      {"Feature", {{"type", "Feature"}, {"properties", json::object()}, {"geometry", poligono({sq})}}, 1},
      {"FeatureCollection",
       {{"type", "FeatureCollection"},
        {"features",
         {{{"type", "Feature"}, {"geometry", poligono({sq})}},
          {{"type", "Feature"}, {"geometry", poligono({sq})}}}}},
       2},
      {"LineString", {{"type", "LineString"}, {"coordinates", {{-51, -15}, {-50, -15}}}}, 0},
      {"latitude fora", poligono({quadrado(-51, -91, -50, -90)}), 0},
      {"anel de 3 posições",
       poligono({json::array({json::array({-51, -15}), json::array({-50, -15}), json::array({-51, -15})})}),
       0},
      {"sem largura", poligono({quadrado(-51, -15.01, -51, -15)}), 0},
      {"texto no lugar de número",
       poligono({json::array({json::array({"-51", -15}), json::array({-50, -15}), json::array({-50, -14}),
                              json::array({-51, -15})})}),
       0},
      {"coleção vazia", {{"type", "FeatureCollection"}, {"features", json::array()}}, 0},
      {"coleção com uma feição sem polígono",
       {{"type", "FeatureCollection"},
        {"features",
         {{{"type", "Feature"}, {"geometry", poligono({sq})}},
          {{"type", "Feature"}, {"geometry", nullptr}}}}},
       0},
  };
  for (const auto &c : casos) {
    auto r = lerContorno(c.geo);
    if (c.poligonos == 0) {
      EXPECT_FALSE(r) << c.nome;
    } else {
      ASSERT_TRUE(r) << c.nome;
      EXPECT_EQ(r->poligonos.size(), c.poligonos) << c.nome;
    }
  }
}

TEST(Contorno, GradeDeDezMetrosSobreOContorno) {
  // About 1 km by 1 km at 15° S.
  double dLon = 1000 / (111320 * std::cos(15.0005 * M_PI / 180)), dLat = 1000 / 110540.0;
  auto c = *lerContorno(poligono({quadrado(-51, -15 - dLat, -51 + dLon, -15)}));
  Grade g = gradeDoContorno(c);
  EXPECT_EQ(g.largura, 100);
  EXPECT_EQ(g.altura, 100);
  EXPECT_DOUBLE_EQ(g.oeste, -51);
  EXPECT_DOUBLE_EQ(g.norte, -15);
  EXPECT_GE(g.leste, c.leste);
  EXPECT_LE(g.sul, c.sul);
  // Cell centres of the whole square are inside.
  EXPECT_EQ(contar(celulasDentro(g, c)), 100u * 100u);

  // A large outline keeps at most 1000 cells on its longer side.
  auto grande = *lerContorno(poligono({quadrado(-52, -16, -50, -15)}));
  Grade gg = gradeDoContorno(grande);
  EXPECT_EQ(std::max(gg.largura, gg.altura), 1000);
}

TEST(Contorno, BuracoETrianguloPeloCentroDaCelula) {
  // 10 × 10 cells of 0.001°, a hole over the 4 × 4 in the middle.
  json furo = quadrado(-50.997, -0.007, -50.993, -0.003);
  auto c = *lerContorno(poligono({quadrado(-51, -0.01, -50.99, 0), furo}));
  Grade g{10, 10, -51, -0.01, -50.99, 0};
  auto dentro = celulasDentro(g, c);
  EXPECT_EQ(contar(dentro), 100u - 16u);
  EXPECT_EQ(dentro[5 * 10 + 5], 0);
  EXPECT_EQ(dentro[0], 1);

  // A triangle whose long side passes just east of the diagonal cells'
  // centres: row r keeps its columns 0..r.
  auto t = *lerContorno(poligono({json::array({json::array({-51, -0.01}), json::array({-50.9895, -0.01}),
                                               json::array({-51, 0}), json::array({-51, -0.01})})}));
  auto dt = celulasDentro(g, t);
  EXPECT_EQ(contar(dt), 55u); // 1 + 2 + ... + 10
  EXPECT_EQ(dt[0 * 10 + 0], 1);
  EXPECT_EQ(dt[0 * 10 + 1], 0);
  EXPECT_EQ(dt[9 * 10 + 9], 1);
}

TEST(Contorno, ChaveMudaComOContornoEAFonte) {
  auto a = *lerContorno(poligono({quadrado(-51, -15.01, -50.99, -15)}));
  auto b = *lerContorno(poligono({quadrado(-51, -15.01, -50.98, -15)}));
  EXPECT_EQ(chaveContorno(a, "stac x"), chaveContorno(a, "stac x"));
  EXPECT_NE(chaveContorno(a, "stac x"), chaveContorno(b, "stac x"));
  EXPECT_NE(chaveContorno(a, "stac x"), chaveContorno(a, "sintetica"));
}
