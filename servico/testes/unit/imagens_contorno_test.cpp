// Outlines as the field and the zone editor send them, and the grid cells
// that count as inside the field.
#include "imagens/contorno.hpp"

#include <gtest/gtest.h>
#include <numeric>

using namespace lavrinox::imagens;
using nlohmann::json;

namespace {

json quadrado(double w, double s, double e, double n) {
  return json::array(
      {json::array({w, s}), json::array({e, s}), json::array({e, n}), json::array({w, n}), json::array({w, s})});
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
      {"MultiPolygon", {{"type", "MultiPolygon"}, {"coordinates", {{sq}, {quadrado(-50, -15.01, -49.99, -15)}}}}, 2},
      {"Feature", {{"type", "Feature"}, {"properties", json::object()}, {"geometry", poligono({sq})}}, 1},
      {"FeatureCollection",
       {{"type", "FeatureCollection"},
        {"features",
         {{{"type", "Feature"}, {"geometry", poligono({sq})}}, {{"type", "Feature"}, {"geometry", poligono({sq})}}}}},
       2},
      {"LineString", {{"type", "LineString"}, {"coordinates", {{-51, -15}, {-50, -15}}}}, 0},
      {"latitude fora", poligono({quadrado(-51, -91, -50, -90)}), 0},
      {"anel de 3 posições",
       poligono({json::array({json::array({-51, -15}), json::array({-50, -15}), json::array({-51, -15})})}), 0},
      {"sem largura", poligono({quadrado(-51, -15.01, -51, -15)}), 0},
      {"texto no lugar de número",
       poligono({json::array(
           {json::array({"-51", -15}), json::array({-50, -15}), json::array({-50, -14}), json::array({-51, -15})})}),
       0},
      {"coleção vazia", {{"type", "FeatureCollection"}, {"features", json::array()}}, 0},
      {"coleção com uma feição sem polígono",
       {{"type", "FeatureCollection"},
        {"features",
         {{{"type", "Feature"}, {"geometry", poligono({sq})}}, {{"type", "Feature"}, {"geometry", nullptr}}}}},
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
  auto t = *lerContorno(poligono({json::array(
      {json::array({-51, -0.01}), json::array({-50.9895, -0.01}), json::array({-51, 0}), json::array({-51, -0.01})})}));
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

TEST(Contorno, TalhaoMenorQueUmaCelulaTemACelulaSobEle) {
  // 4 m × 4 m at 15° S: one cell, centred on it, so its centre is inside.
  double m = 1 / 110540.0;
  auto q = *lerContorno(poligono({quadrado(-51, -15 - 4 * m, -51 + 4 * m, -15)}));
  Grade g = gradeDoContorno(q);
  EXPECT_EQ(g.largura, 1);
  EXPECT_EQ(g.altura, 1);
  EXPECT_NEAR((g.oeste + g.leste) / 2, (q.oeste + q.leste) / 2, 1e-12);
  EXPECT_NEAR((g.norte + g.sul) / 2, (q.norte + q.sul) / 2, 1e-12);
  EXPECT_EQ(contar(celulasDentro(g, q)), 1u);

  // A strip 2 m wide, half a cell off the diagonal of 10 × 10 cells, holds no
  // cell centre: the cell under its centroid stands for it.
  Grade gg{10, 10, -51, -0.01, -50.99, 0};
  double l = 3e-5, x0 = -50.9995, y0 = -0.01, x1 = -50.99, y1 = -0.0005;
  auto faixa = *lerContorno(poligono(
      {json::array({json::array({x0, y0}), json::array({x0 + l, y0}), json::array({x1, y1 - l}), json::array({x1, y1}),
                    json::array({x1 - l, y1}), json::array({x0, y0 + l}), json::array({x0, y0})})}));
  auto dentro = celulasDentro(gg, faixa);
  EXPECT_EQ(contar(dentro), 1u);
  EXPECT_EQ(dentro[5 * 10 + 5], 1);
}

TEST(Contorno, TalhaoFinoEmCOuLLeUmPontoDoProprioContorno) {
  // Arms 3e-5° wide, 0.0045° long, off every cell centre of 10 × 10 cells of
  // 0.001°: no centre inside, and the centroid falls in the bend, one cell
  // east of the arm along its parallel.
  Grade g{10, 10, -51, -0.01, -50.99, 0};
  double x0 = -51 + 1e-4, y0 = -0.01 + 1e-4, w = 3e-5, a = 0.0045, topo = y0 + 0.004;
  auto anel = [](std::vector<std::array<double, 2>> pontos) {
    json r = json::array();
    for (auto [x, y] : pontos)
      r.push_back({x, y});
    r.push_back(r[0]);
    return r;
  };
  struct Caso {
    const char *nome;
    json anel;
    int linha; // of the centroid's parallel
  } casos[] = {
      {"L", anel({{x0, y0}, {x0 + a, y0}, {x0 + a, y0 + w}, {x0 + w, y0 + w}, {x0 + w, y0 + a}, {x0, y0 + a}}), 8},
      {"C",
       anel({{x0, y0},
             {x0 + a, y0},
             {x0 + a, y0 + w},
             {x0 + w, y0 + w},
             {x0 + w, topo - w},
             {x0 + a, topo - w},
             {x0 + a, topo},
             {x0, topo}}),
       7},
  };
  for (const auto &c : casos) {
    auto contorno = *lerContorno(poligono({c.anel}));
    std::optional<std::array<double, 2>> ponto;
    auto dentro = celulasDentro(g, contorno, &ponto);
    ASSERT_TRUE(ponto) << c.nome;
    auto [lon, lat] = *ponto;
    // On the western arm, and its cell the one taken.
    EXPECT_GT(lon, x0) << c.nome;
    EXPECT_LT(lon, x0 + w) << c.nome;
    EXPECT_EQ(contar(dentro), 1u) << c.nome;
    EXPECT_EQ(dentro[static_cast<size_t>(c.linha) * 10], 1) << c.nome;
    EXPECT_EQ(static_cast<int>((g.norte - lat) / g.passoLat()), c.linha) << c.nome;
  }
}

TEST(Contorno, LimitesDeVerticesEDeLado) {
  // A ring of n positions (the last closing it) around a 1 km circle.
  auto anel = [](size_t n, double raio = 0.005) {
    json a = json::array();
    for (size_t i = 0; i + 1 < n; ++i) {
      double t = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1);
      a.push_back({-51 + raio * std::cos(t), -15 + raio * std::sin(t)});
    }
    a.push_back(a[0]);
    return a;
  };
  EXPECT_FALSE(excessoDoContorno(*lerContorno(poligono({anel(kVerticesMaximos)}))));
  auto demais = excessoDoContorno(*lerContorno(poligono({anel(kVerticesMaximos + 1)})));
  ASSERT_TRUE(demais);
  EXPECT_NE(demais->find("mais de 50.000"), std::string::npos);
  // Holes count too.
  EXPECT_TRUE(
      excessoDoContorno(*lerContorno(poligono({anel(kVerticesMaximos / 2), anel(kVerticesMaximos / 2 + 1, 0.001)}))));

  // 100 km a side: about 0.93° of longitude at 15° S, 0.905° of latitude.
  EXPECT_FALSE(excessoDoContorno(*lerContorno(poligono({quadrado(-51, -15.9, -50.1, -15)}))));
  auto largo = excessoDoContorno(*lerContorno(poligono({quadrado(-51, -15.1, -50, -15)})));
  ASSERT_TRUE(largo);
  EXPECT_NE(largo->find("100 km"), std::string::npos);
  EXPECT_TRUE(excessoDoContorno(*lerContorno(poligono({quadrado(-51, -16, -50.9, -15)}))));
}
