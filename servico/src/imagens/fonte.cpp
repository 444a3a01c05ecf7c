#include "imagens/fonte.hpp"

#include "imagens/configuracao.hpp"
#include "imagens/sintetica.hpp"
#include "imagens/stac.hpp"

namespace lavrinox::imagens {

std::unique_ptr<Fonte> criarFonte(const ConfiguracaoImagens &config) {
  if (config.fonte == "sintetica")
    return std::make_unique<FonteSintetica>();
  return std::make_unique<FonteStac>(config);
}

} // namespace lavrinox::imagens
