#pragma once
// A field's outline in WGS84 and the grid of cells the imagery is computed on.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace lavrinox::imagens {

using Anel = std::vector<std::array<double, 2>>; // [longitude, latitude]
using Poligono = std::vector<Anel>;              // outer ring, then holes

struct Contorno {
  std::vector<Poligono> poligonos;
  double oeste = 0, sul = 0, leste = 0, norte = 0;
  size_t vertices = 0;
};

// A Polygon or MultiPolygon geometry, or a Feature or FeatureCollection of
// them. Nothing when the value holds no polygon or a coordinate is not a
// longitude/latitude pair.
std::optional<Contorno> lerContorno(const nlohmann::json &geo);
// The outline as one MultiPolygon geometry.
nlohmann::json geometria(const Contorno &c);

// Outlines the imagery is read for: at most this many vertices, and bounds of
// at most this many kilometres a side.
inline constexpr size_t kVerticesMaximos = 50000;
inline constexpr double kLadoMaximoKm = 100;
// Why the outline is beyond those bounds (a pt-BR sentence), or nothing.
std::optional<std::string> excessoDoContorno(const Contorno &c);

// Cells of equal steps in degrees over the outline's bounds, about `metros`
// wide; the longer side is capped at `maximo` cells (larger cells then).
// Along a side shorter than one cell, that one cell is centred on the outline.
struct Grade {
  int largura = 0, altura = 0;
  double oeste = 0, sul = 0, leste = 0, norte = 0;
  double passoLon() const { return (leste - oeste) / largura; }
  double passoLat() const { return (norte - sul) / altura; }
  size_t celulas() const { return static_cast<size_t>(largura) * static_cast<size_t>(altura); }
};
Grade gradeDoContorno(const Contorno &c, double metros = 10, int maximo = 1000);

// One byte per cell, row-major from the north-west corner: 1 when the cell's
// centre lies inside the outline (even-odd over every ring, so holes are out).
// An outline too small or thin to hold any centre gets the cell under a point
// of it (its centroid, or when that falls outside, as in a thin C or L, the
// middle of the widest stretch of the centroid's parallel), so every outline
// has a reading; that cell is to be read at that point (its own centre may
// fall off the outline), which `ondeLer`, when given, is then set to
// ([longitude, latitude]).
std::vector<uint8_t> celulasDentro(const Grade &g, const Contorno &c,
                                   std::optional<std::array<double, 2>> *ondeLer = nullptr);

// Identifies the outline together with `fonte` (the imagery source), so that
// cached results of one never answer for another.
std::string chaveContorno(const Contorno &c, const std::string &fonte);

} // namespace lavrinox::imagens
