#include "wire/documento_comprimido.hpp"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace lavrinox {

namespace {

// "LZ", the format's version, then the text's length (4 bytes, little-endian).
constexpr char kEtiqueta[3] = {'L', 'Z', 1};
constexpr size_t kCabecalho = sizeof kEtiqueta + 4;
// Below this a document fits in a few pages anyway.
constexpr size_t kMenor = 4096;
// The fastest: a zone set of 60 KB in a third of the time of level 3, for a
// text 7 % larger (it compresses to about a third either way).
constexpr int kNivel = 1;

struct Compressor {
  Compressor() : c(libdeflate_alloc_compressor(kNivel)), d(libdeflate_alloc_decompressor()) {
    if (!c || !d)
      throw std::bad_alloc();
  }
  ~Compressor() {
    libdeflate_free_compressor(c);
    libdeflate_free_decompressor(d);
  }
  libdeflate_compressor *c;
  libdeflate_decompressor *d;
};

// One per thread: they keep state between calls and are not shared.
Compressor &compressor() {
  thread_local Compressor c;
  return c;
}

} // namespace

std::optional<std::string> comprimirDocumento(std::string_view texto) {
  if (texto.size() < kMenor || texto.size() > UINT32_MAX)
    return std::nullopt;
  // Worth it only when it saves a tenth at least.
  size_t limite = texto.size() - texto.size() / 10;
  std::string saida(kCabecalho + limite, '\0');
  size_t n = libdeflate_deflate_compress(compressor().c, texto.data(), texto.size(), saida.data() + kCabecalho, limite);
  if (n == 0)
    return std::nullopt;
  std::memcpy(saida.data(), kEtiqueta, sizeof kEtiqueta);
  auto tamanho = static_cast<uint32_t>(texto.size());
  for (size_t i = 0; i < 4; ++i)
    saida[sizeof kEtiqueta + i] = static_cast<char>((tamanho >> (8 * i)) & 0xff);
  saida.resize(kCabecalho + n);
  return saida;
}

void escreverDocumento(std::string &saida, std::string_view armazenado, bool blob) {
  if (!blob) {
    saida.append(armazenado);
    return;
  }
  if (armazenado.size() < kCabecalho || std::memcmp(armazenado.data(), kEtiqueta, sizeof kEtiqueta) != 0)
    throw std::runtime_error("documento armazenado em formato desconhecido");
  uint32_t tamanho = 0;
  for (size_t i = 0; i < 4; ++i)
    tamanho |= static_cast<uint32_t>(static_cast<unsigned char>(armazenado[sizeof kEtiqueta + i])) << (8 * i);
  size_t inicio = saida.size();
  saida.resize(inicio + tamanho);
  size_t obtido = 0;
  auto r = libdeflate_deflate_decompress(compressor().d, armazenado.data() + kCabecalho, armazenado.size() - kCabecalho,
                                         saida.data() + inicio, tamanho, &obtido);
  if (r != LIBDEFLATE_SUCCESS || obtido != tamanho) {
    saida.resize(inicio);
    throw std::runtime_error("documento armazenado corrompido");
  }
}

} // namespace lavrinox
