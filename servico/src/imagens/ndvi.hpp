#pragma once
// Vegetation index of one pass: masking by the scene classification, NDVI per
// cell, the clean-pass rule, the per-cell median of passes and the class colours.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lavrinox::imagens {

// Scene-classification values whose cells are clean: vegetation (4), not
// vegetated (5) and water (6). No data, defective, dark or shadowed, cloud
// shadow, unclassified, cloud, cirrus and snow cells are masked.
inline bool classeLimpa(uint8_t scl) { return scl == 4 || scl == 5 || scl == 6; }

// Reflectance = value × escala + deslocamento; `semDado` marks no data.
struct Escala {
  double escala = 1e-4;
  double deslocamento = 0;
  double semDado = 0;
};

// NDVI of one cell, NaN when the cell is masked, has no data, or a
// reflectance is not above 0.
float ndviCelula(uint16_t vermelho, uint16_t infravermelho, uint8_t scl, const Escala &ev, const Escala &ei);

// A pass counts when at least this share of the field's cells is clean.
inline constexpr double kFracaoLimpaMinima = 0.6;

struct ResumoPassagem {
  int limpas = 0;     // clean cells inside the outline
  int total = 0;      // cells inside the outline
  double media = NAN; // mean NDVI of the clean cells
  bool aceita() const { return total > 0 && limpas >= kFracaoLimpaMinima * total; }
};
// `ndvi` has NaN outside the outline already.
ResumoPassagem resumir(const std::vector<float> &ndvi, const std::vector<uint8_t> &dentro);

// Per cell, the median of the values that are not NaN (odd count: the middle
// one; even count: the mean of the two middle ones); NaN when there is none.
std::vector<float> medianaPorCelula(const std::vector<const std::vector<float> *> &passagens);

// Colour of the vigour class of an NDVI value (inclusive upper bounds 0.2,
// 0.4, 0.6, 0.8, then the last class).
std::array<uint8_t, 3> corNdvi(double v);

// Rounded to 3 decimals, as the answers carry NDVI.
inline double arredondar3(double v) { return std::round(v * 1000) / 1000; }

} // namespace lavrinox::imagens
