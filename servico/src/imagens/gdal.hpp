#pragma once
// GDAL as the pipeline uses it: registered once, quiet, and with the
// service's time-outs on every request made from the calling thread.
#include "imagens/saida.hpp"

#include <optional>
#include <string>

namespace lavrinox::imagens {

void iniciarGdal();

// While alive: GDAL's errors are kept from stderr (the last one is read with
// `ultimoErro`), and the HTTP requests of this thread give up after `prazo`
// seconds without an answer. With a `rota`, they go through that proxy.
class SessaoGdal {
public:
  explicit SessaoGdal(double prazo, const std::optional<RotaProxy> &rota = std::nullopt);
  ~SessaoGdal();
  SessaoGdal(const SessaoGdal &) = delete;
  SessaoGdal &operator=(const SessaoGdal &) = delete;
  static std::string ultimoErro();
};

} // namespace lavrinox::imagens
