#pragma once
// GDAL as the pipeline uses it: registered once, quiet, and with the
// service's time-outs on every request made from the calling thread.
#include <string>

namespace lavrinox::imagens {

void iniciarGdal();

// While alive: GDAL's errors are kept from stderr (the last one is read with
// `ultimoErro`), and the HTTP requests of this thread give up after `prazo`
// seconds without an answer.
class SessaoGdal {
public:
  explicit SessaoGdal(double prazo);
  ~SessaoGdal();
  SessaoGdal(const SessaoGdal &) = delete;
  SessaoGdal &operator=(const SessaoGdal &) = delete;
  static std::string ultimoErro();
};

} // namespace lavrinox::imagens
