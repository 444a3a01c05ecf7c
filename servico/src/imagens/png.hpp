#pragma once
// The NDVI image of a pass: one pixel per grid cell, coloured by vigour class,
// transparent where there is no value.
#include "imagens/contorno.hpp"

#include <string>
#include <vector>

namespace lavrinox::imagens {

// PNG file bytes (RGBA, row 0 the northern row).
std::string pngNdvi(const Grade &g, const std::vector<float> &ndvi);

} // namespace lavrinox::imagens
