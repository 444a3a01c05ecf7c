#pragma once
// Where scenes come from: a search over an outline and a period, and the GDAL
// name each band address may be opened under.
#include "imagens/contorno.hpp"
#include "imagens/ndvi.hpp"
#include "imagens/saida.hpp"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lavrinox::imagens {

struct ConfiguracaoImagens;

// A failure of something outside the service: the message is a pt-BR
// sentence for the user, the detail (a library's text) is for the log only.
// A passing failure (time-out, a server error) may go away if asked again
// later; a lasting one (a refused address, a missing file) will not.
class FalhaExterna : public std::runtime_error {
public:
  enum Duracao { PASSAGEIRA, DURADOURA };
  explicit FalhaExterna(const std::string &mensagem, std::string detalhe = "", Duracao duracao = PASSAGEIRA)
      : std::runtime_error(mensagem), detalhe_(std::move(detalhe)), duracao_(duracao) {}
  const std::string &detalhe() const { return detalhe_; }
  bool passageira() const { return duracao_ == PASSAGEIRA; }

private:
  std::string detalhe_;
  Duracao duracao_;
};

// An HTTP status that refused a request: a 4xx answer (but a time-out or too
// many requests) will not change if asked again; anything else may.
inline FalhaExterna::Duracao duracaoDoStatus(int status) {
  return status >= 400 && status < 500 && status != 408 && status != 429 ? FalhaExterna::DURADOURA
                                                                         : FalhaExterna::PASSAGEIRA;
}

struct BandaCena {
  std::string href;
  Escala escala;
};

struct Cena {
  std::string id;
  std::string data;   // YYYY-MM-DD (UTC) of the acquisition
  double nuvens = -1; // cloud cover of the whole scene in %, -1 when unknown
  BandaCena vermelho, infravermelho, classificacao;
};

class Fonte {
public:
  virtual ~Fonte() = default;
  // Scenes over the outline with dates from `inicio` to `fim` (YYYY-MM-DD).
  virtual std::vector<Cena> buscar(const Contorno &c, const std::string &inicio, const std::string &fim) = 0;
  // The GDAL name of a band address; throws FalhaExterna when it may not be opened.
  virtual std::string nomeGdal(const std::string &href) const = 0;
  // The proxy the band files are read through (none: read directly).
  virtual std::optional<RotaProxy> rotaArquivos() const { return std::nullopt; }
  // Called once a scene was read (a source that made files for it drops them).
  virtual void liberar(const Cena &) const {}
  // Identifies the source in cache keys and in the service log.
  virtual std::string identidade() const = 0;
};

} // namespace lavrinox::imagens
