#pragma once
// Reading one scene onto a field's grid: the red, near-infrared and
// classification bands, only over the grid's window, reprojected to WGS84.
#include "imagens/fonte.hpp"

namespace lavrinox::imagens {

// NDVI per grid cell: NaN where the scene classification masks the cell,
// where the scene has no data, and outside the outline (`dentro` 0). With a
// `ponto` (where `celulasDentro` reads an outline that holds no cell centre),
// the cells inside take the pixel under that point instead of under their
// centres.
// Throws FalhaExterna when a band cannot be read within its time-outs.
std::vector<float> ndviDaCena(const Fonte &fonte, const Cena &cena, const Grade &grade,
                              const std::vector<uint8_t> &dentro, double prazo,
                              const std::optional<std::array<double, 2>> &ponto = std::nullopt);

} // namespace lavrinox::imagens
