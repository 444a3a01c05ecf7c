#pragma once
// The satellite vegetation index of an outline: the series of clean passes,
// filled by background workers and kept in the database; the image of one
// pass; the per-cell median over a period.
#include "db/banco.hpp"
#include "imagens/cache.hpp"
#include "imagens/configuracao.hpp"
#include "imagens/fonte.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace lavrinox::imagens {

struct SerieNdvi {
  std::vector<PontoSerie> pontos; // oldest first
  bool preenchendo = false;
};

struct ImagemNdvi {
  Grade grade; // the image's bounds
  std::string png;
};

struct RasterNdvi {
  Grade grade;
  std::vector<float> valores; // NaN: no data
};

// Scenes whose whole-scene cloud cover is above this (in %) are not read.
inline constexpr double kNuvensMaximas = 90;

class ServicoImagens {
public:
  ServicoImagens(Banco &banco, ConfiguracaoImagens config);
  ServicoImagens(Banco &banco, ConfiguracaoImagens config, std::unique_ptr<Fonte> fonte);
  ~ServicoImagens();
  ServicoImagens(const ServicoImagens &) = delete;
  ServicoImagens &operator=(const ServicoImagens &) = delete;

  // The passes of the last `meses` months known so far; starts the workers
  // when the catalogue was not searched today or passes are still unread.
  // Never waits for anything outside. Throws ErroRpc.
  SerieNdvi serie(const std::string &org, const Contorno &c, int meses);
  // The image of the clean pass of `data` (the newest one without a date).
  ImagemNdvi imagem(const std::string &org, const Contorno &c, const std::optional<std::string> &data);
  // Waits (up to the configured time) for the period's passes, then the
  // per-cell median of the clean ones.
  RasterNdvi composicao(const std::string &org, const Contorno &c, int meses);

private:
  struct Trabalho;
  std::shared_ptr<Trabalho> garantirTrabalho(const std::string &org, const Contorno &c, int meses,
                                             std::unique_lock<std::mutex> &trava);
  void buscar(std::shared_ptr<Trabalho> t);
  void lerPassagem(std::shared_ptr<Trabalho> t, PassagemALer p);
  void terminar(Trabalho &t);
  void agendar(std::function<void()> tarefa);
  void trabalhar();

  Banco &banco_;
  ConfiguracaoImagens config_;
  std::unique_ptr<Fonte> fonte_;
  std::mutex m_;
  std::condition_variable temTarefa_, mudou_;
  std::deque<std::function<void()>> fila_;
  std::map<std::string, std::shared_ptr<Trabalho>> trabalhos_;
  std::set<std::string> lendo_; // passes being read now
  bool parar_ = false;
  std::vector<std::thread> fios_;
};

// Today in UTC and the day `meses` months before it (YYYY-MM-DD).
std::string hojeUtc();
std::string mesesAntes(const std::string &dia, int meses);

} // namespace lavrinox::imagens
