#pragma once
// The satellite vegetation index of an outline: the series of clean passes,
// filled by the imagery's own workers and kept in the database; the image of
// one pass; the per-cell median over a period. No call waits for imagery:
// what is not read yet is answered as still being filled.
#include "db/banco.hpp"
#include "imagens/agenda.hpp"
#include "imagens/cache.hpp"
#include "imagens/configuracao.hpp"
#include "imagens/fonte.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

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

struct ComposicaoNdvi {
  std::shared_ptr<const RasterNdvi> raster; // none: still being made (ask again)
  // Dates of the period failed their first round and wait for a retry: once
  // read, the composite is made anew and may differ.
  bool datasPendentes = false;
};

// Dates whose scenes are all cloudier than this over the whole tile (in %)
// are read after the others; the field's own cells decide whether they count.
inline constexpr double kNuvensParaDepois = 90;
// Reads of a date that fails for a passing reason (or inside the service, but
// for a full disk): the first, then retries after 1, 3, 9, 27... times the
// time-out for outside requests, at most an hour apart. The first four make its first round: the composite waits for
// that round only (a date read later makes it anew); the series reports
// `preenchendo` while any retry is left. A date that failed every read counts
// as failed until the search is renewed or the service starts again.
inline constexpr int kTentativasRodada = 4;
inline constexpr int kTentativas = 8;
// A search that fails for a passing reason is tried again after the same
// pauses, for one round, the series `preenchendo` meanwhile; after the last
// try its failure is the answer.
inline constexpr int kTentativasBusca = kTentativasRodada;
inline constexpr std::chrono::seconds kAtrasoMaximo{3600};
// Outlines of one organisation being searched or read at once (more are
// refused until some end; one whose reads only wait for a retry takes no
// slot); its tasks take at most half of the imagery's workers.
inline constexpr size_t kTrabalhosPorOrganizacao = 64;
inline int fiosPorOrganizacao(int fios) { return std::max(1, (fios + 1) / 2); }

class ServicoImagens {
public:
  ServicoImagens(Banco &banco, ConfiguracaoImagens config, std::unique_ptr<Fonte> fonte);
  ~ServicoImagens();
  ServicoImagens(const ServicoImagens &) = delete;
  ServicoImagens &operator=(const ServicoImagens &) = delete;

  // `fieldId`: the field whose stored outline `c` is (the cache keeps the
  // entries of outlines that are still some field's longer).

  // The passes of the last `meses` months known so far; starts the workers
  // when the catalogue was not searched today or passes are still unread.
  // Throws ErroRpc.
  SerieNdvi serie(const std::string &org, const Contorno &c, int meses, const std::optional<std::string> &fieldId);
  // The image of the clean pass of `data` (the newest one without a date).
  ImagemNdvi imagem(const std::string &org, const Contorno &c, const std::optional<std::string> &data,
                    const std::optional<std::string> &fieldId);
  // The per-cell median of the period's clean passes, or no raster while the
  // passes or the median are still being made (ask again). Throws ErroRpc.
  // Of any outline: its entry names no field.
  ComposicaoNdvi composicao(const std::string &org, const Contorno &c, int meses);
  // Writes the last uses not written yet (the next run prunes by them).
  void guardarUsos();

private:
  struct Geometria;
  struct Trabalho;
  struct Leitura;
  struct Composto;
  ChaveCache chaveDe(const std::string &org, const Contorno &c) const;
  std::shared_ptr<Trabalho> garantirTrabalho(const ChaveCache &chave, const Contorno &c, int meses);
  void buscar(std::shared_ptr<Trabalho> t);
  void lerPassagem(std::shared_ptr<Leitura> l);
  // Under the lock: the read is over for now; its jobs count it done.
  void concluir(Leitura &l, const std::optional<std::string> &falhaDisco);
  // Under the lock: the read waits for a retry due at `quando` (its jobs'
  // slots are free meanwhile); the retry begins.
  void adiar(Leitura &l, Agenda::Relogio::time_point quando);
  void retomar(Leitura &l);
  // Under the lock: the read failed its first round; its jobs' composites
  // no longer wait for it.
  void encerrarRodada(Leitura &l);
  void terminar(Trabalho &t);
  void compor(std::string nome, std::shared_ptr<Composto> c, ChaveCache chave, Grade g, std::string inicio,
              std::string fim);
  // Under the lock: the outline's stored pass of `data` changed (without a
  // date: all of them); the composites whose period holds it go.
  void esquecerCompostos(const ChaveCache &k, const std::optional<std::string> &data);
  void anotarUso(const ChaveCache &k, const std::optional<std::string> &fieldId);
  // Under the lock: upkeep (last uses written, the bound kept) is run soon.
  void pedirManutencao(std::chrono::seconds depois);
  void manter();
  // Under the lock: the last pruning could not get under the bound, and no
  // outline has left use since (so another pass would drop nothing more).
  bool podaInutil() const { return podaEsgotada_ && *podaEsgotada_ == saidasDeUso_; }
  std::chrono::seconds atraso(int tentativas) const;

  Banco &banco_;
  ConfiguracaoImagens config_;
  std::unique_ptr<Fonte> fonte_;
  std::mutex m_;
  std::map<std::string, std::shared_ptr<Trabalho>> trabalhos_; // per outline and period
  std::map<std::string, std::shared_ptr<Leitura>> leituras_;   // per outline and date
  std::map<std::string, std::shared_ptr<Composto>> compostos_; // per outline and period
  uint64_t usosDeCompostos_ = 0;
  std::map<ChaveCache, Uso> usos_; // not written yet
  std::optional<Agenda::Relogio::time_point> manutencaoEm_;
  uint64_t saidasDeUso_ = 0; // jobs ended and composites made: outlines may have left use
  std::optional<uint64_t> podaEsgotada_;
  // Declared last: its tasks use everything above.
  std::unique_ptr<Agenda> agenda_;
};

// Today in UTC and the day `meses` months before it (YYYY-MM-DD).
std::string hojeUtc();
std::string mesesAntes(const std::string &dia, int meses);

} // namespace lavrinox::imagens
