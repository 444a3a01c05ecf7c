#pragma once
// The size an image says it has, read from its header alone (nothing is
// decoded): PNG, JPEG, GIF and WebP.
#include <cstdint>
#include <optional>
#include <string_view>

namespace lavrinox {

enum class FormatoImagem { Png, Jpeg, Gif, Webp };

// The format the first bytes tell, whatever a declared type says.
std::optional<FormatoImagem> formatoDaImagem(std::string_view bytes);

struct Dimensoes {
  uint64_t largura = 0, altura = 0;
};

// Nothing when the bytes are none of the four formats, or when their header
// is cut short, malformed or gives a side of zero. A GIF's size is the
// largest of its screen and of every frame that reaches past it (decoders
// widen the screen to fit them).
std::optional<Dimensoes> dimensoesDaImagem(std::string_view bytes);

} // namespace lavrinox
