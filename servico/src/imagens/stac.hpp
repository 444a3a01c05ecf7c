#pragma once
// Scenes from a STAC API: POST /search over the outline and the period,
// following the catalogue's "next" links.
#include "imagens/configuracao.hpp"
#include "imagens/fontes.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace lavrinox::imagens {

nlohmann::json corpoBusca(const std::string &colecao, const Contorno &c, const std::string &inicio,
                          const std::string &fim);

struct PaginaStac {
  std::vector<Cena> cenas; // items without the red, near-infrared or classification band are left out
  struct Proxima {
    std::string href;
    bool post = false;
    nlohmann::json corpo; // for a POST: the body to send
  };
  std::optional<Proxima> proxima;
};
// One answer of the search; `corpoEnviado` is the body that asked for it (a
// "next" link may ask to merge its body into it).
PaginaStac lerPagina(const nlohmann::json &resposta, const nlohmann::json &corpoEnviado);

class FonteStac : public Fonte {
public:
  explicit FonteStac(const ConfiguracaoImagens &config);
  std::vector<Cena> buscar(const Contorno &c, const std::string &inicio, const std::string &fim) override;
  std::string nomeGdal(const std::string &href) const override;
  std::optional<RotaProxy> rotaArquivos() const override { return saida_->rota("arquivos"); }
  std::string identidade() const override { return "stac " + config_.catalogo + " " + config_.colecao; }

private:
  // `bytes`: the answer's size.
  nlohmann::json pedir(const std::string &url, const nlohmann::json *corpo, size_t &bytes) const;
  ConfiguracaoImagens config_;
  // Every request, redirects included, reaches only the catalogue (searches)
  // or the allowed hosts (band files).
  std::unique_ptr<ProxySaida> saida_;
};

FonteOferecida fonteStac();

} // namespace lavrinox::imagens
