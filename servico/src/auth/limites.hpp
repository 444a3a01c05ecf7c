#pragma once
// How many times a key may do something within a time window.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lavrinox {

class Limitador {
public:
  Limitador(int maximo, int64_t janelaSegundos) : maximo_(maximo), janela_(janelaSegundos) {}
  // Counts one use; false (and not counted) when the key already used its window.
  bool permitir(const std::string &chave, int64_t agora);

private:
  int maximo_;
  int64_t janela_;
  std::mutex trava_;
  std::unordered_map<std::string, std::deque<int64_t>> usos_;
};

} // namespace lavrinox
