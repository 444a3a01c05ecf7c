#pragma once
// A map from text keys to values for the per-list joins in memory: open
// addressing over one flat table, keys packed in one buffer, so a look-up costs
// one or two cache lines instead of a chain of heap nodes and a division.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lavrinox {

template <class V> class MapaTexto {
public:
  // The value under `chave`, with `v` put there first when it was absent; the
  // flag says whether it was. The pointer is good until the next insertion.
  std::pair<V *, bool> inserir(std::string_view chave, V v) {
    if ((entradas_.size() + 1) * 2 > posicoes_.size()) crescer();
    uint64_t h = std::hash<std::string_view>{}(chave);
    for (size_t i = h & mascara_;; i = (i + 1) & mascara_) {
      Posicao &p = posicoes_[i];
      if (p.entrada == 0) {
        entradas_.push_back({chaves_.size(), chave.size(), std::move(v)});
        chaves_.append(chave);
        p = {etiqueta(h), static_cast<uint32_t>(entradas_.size())};
        return {&entradas_.back().valor, true};
      }
      if (p.hash == etiqueta(h) && chaveDe(p) == chave) return {&entradas_[p.entrada - 1].valor, false};
    }
  }

  const V *achar(std::string_view chave) const {
    if (entradas_.empty()) return nullptr;
    uint64_t h = std::hash<std::string_view>{}(chave);
    for (size_t i = h & mascara_;; i = (i + 1) & mascara_) {
      const Posicao &p = posicoes_[i];
      if (p.entrada == 0) return nullptr;
      if (p.hash == etiqueta(h) && chaveDe(p) == chave) return &entradas_[p.entrada - 1].valor;
    }
  }

  size_t size() const { return entradas_.size(); }

private:
  // The high half of the hash tells keys apart; the low bits choose the place.
  static uint32_t etiqueta(uint64_t h) { return static_cast<uint32_t>(h >> 32); }

  struct Posicao {
    uint32_t hash;    // etiqueta() of the key's hash
    uint32_t entrada; // 1 + index in entradas_, 0 when free
  };
  struct Entrada {
    size_t inicio, tamanho; // the key in chaves_
    V valor;
  };

  std::string_view chaveDe(const Posicao &p) const {
    const Entrada &e = entradas_[p.entrada - 1];
    return std::string_view(chaves_).substr(e.inicio, e.tamanho);
  }

  // Doubles the table (at least 16 places) and places every entry again.
  void crescer() {
    size_t n = posicoes_.empty() ? 16 : posicoes_.size() * 2;
    posicoes_.assign(n, Posicao{0, 0});
    mascara_ = n - 1;
    for (size_t k = 0; k < entradas_.size(); ++k) {
      const Entrada &e = entradas_[k];
      uint64_t h = std::hash<std::string_view>{}(std::string_view(chaves_).substr(e.inicio, e.tamanho));
      size_t i = h & mascara_;
      while (posicoes_[i].entrada != 0) i = (i + 1) & mascara_;
      posicoes_[i] = {etiqueta(h), static_cast<uint32_t>(k + 1)};
    }
  }

  std::vector<Posicao> posicoes_;
  size_t mascara_ = 0;
  std::vector<Entrada> entradas_;
  std::string chaves_;
};

} // namespace lavrinox
