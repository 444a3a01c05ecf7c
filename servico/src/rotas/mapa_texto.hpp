#pragma once
// A map from text keys to values for the per-list joins in memory: open
// addressing over one flat table of small places, each entry with its key
// inline when short (ids are), so a look-up costs two cache lines instead of a
// chain of heap nodes and a division.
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
    if ((entradas_.size() + 1) * 4 > posicoes_.size() * 3) crescer();
    uint64_t h = std::hash<std::string_view>{}(chave);
    for (size_t i = h & mascara_;; i = (i + 1) & mascara_) {
      Posicao &p = posicoes_[i];
      if (p.entrada == 0) {
        Entrada &e = entradas_.emplace_back(Entrada{std::move(v), static_cast<uint32_t>(chave.size()), 0, {}});
        if (chave.size() <= kCurta) chave.copy(e.curta, chave.size());
        else {
          e.inicio = static_cast<uint32_t>(chaves_.size());
          chaves_.append(chave);
        }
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
  static constexpr size_t kCurta = 40;
  struct Entrada {
    V valor;
    uint32_t tamanho;
    uint32_t inicio; // the key in chaves_ when longer than kCurta
    char curta[kCurta];
  };

  std::string_view chaveDe(const Entrada &e) const {
    if (e.tamanho <= kCurta) return {e.curta, e.tamanho};
    return std::string_view(chaves_).substr(e.inicio, e.tamanho);
  }
  std::string_view chaveDe(const Posicao &p) const { return chaveDe(entradas_[p.entrada - 1]); }

  // Doubles the table (at least 16 places, at most 3/4 full) and places every entry again.
  void crescer() {
    size_t n = posicoes_.empty() ? 16 : posicoes_.size() * 2;
    posicoes_.assign(n, Posicao{0, 0});
    mascara_ = n - 1;
    for (size_t k = 0; k < entradas_.size(); ++k) {
      uint64_t h = std::hash<std::string_view>{}(chaveDe(entradas_[k]));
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
