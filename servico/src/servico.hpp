#pragma once
// Everything one running service shares between its calls.
#include "auth/tentativas.hpp"
#include "auth/tokens.hpp"
#include "configuracao.hpp"
#include "correio/caixa_saida.hpp"
#include "db/banco.hpp"
#include "imagens/imagens.hpp"

#include <memory>

namespace lavrinox {

struct Servico {
  Servico(Configuracao c, const std::string &segredo)
      : config(std::move(c)), banco(config.dados + "/lavrinox.db"), assinador(segredo),
        tentativas(config.tentativasLogin, config.bloqueioLogin),
        caixa(config.dados + "/caixa-de-saida") {}
  Configuracao config;
  Banco banco;
  AssinadorTokens assinador;
  TentativasLogin tentativas;
  CaixaSaida caixa;
  // The imagery pipeline, started by the running service (absent in tools and tests).
  std::unique_ptr<imagens::ServicoImagens> imagens;
};

} // namespace lavrinox
