#pragma once
// What the pipeline keeps in the service's database, per organisation and
// outline (with its imagery source): the catalogue searches made, every pass
// found with its state and mean, and the NDVI grid of each clean pass.
#include "db/banco.hpp"
#include "imagens/fonte.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lavrinox::imagens {

// The tables, as one schema migration.
const char *sqlTabelasImagens();

struct ChaveCache {
  std::string org;
  std::string contorno; // chaveContorno of the outline
};

// A search covering at least `meses` months made at or after `desde` (epoch s).
bool buscaRecente(Banco &b, const ChaveCache &k, int meses, int64_t desde);
void registrarBusca(Banco &b, const ChaveCache &k, int meses, int64_t quando);

// Passes (scenes grouped by date) not yet known are stored as pending.
void registrarPassagens(Banco &b, const ChaveCache &k,
                        const std::map<std::string, std::vector<Cena>> &porData);

struct PassagemALer {
  std::string data;
  std::vector<Cena> cenas;
};
// Passes from `inicio` on still to read, newest first: pending ones, and
// failed ones tried fewer than 3 times, the last time before `retentarAntes`.
std::vector<PassagemALer> passagensALer(Banco &b, const ChaveCache &k, const std::string &inicio,
                                        int64_t retentarAntes);
// Whether the pass of `data` is still to read, by the same rule.
bool passagemALer(Banco &b, const ChaveCache &k, const std::string &data, int64_t retentarAntes);

// The result of reading a pass; the grid is kept only for a clean pass.
void gravarPassagem(Banco &b, const ChaveCache &k, const std::string &data, const ResumoPassagem &r,
                    const Grade &g, const std::vector<float> &ndvi);
void gravarFalha(Banco &b, const ChaveCache &k, const std::string &data, int64_t quando);

struct PontoSerie {
  std::string data;
  double ndviMedio;
};
// Clean passes from `inicio` to `fim`, oldest first.
std::vector<PontoSerie> pontosSerie(Banco &b, const ChaveCache &k, const std::string &inicio,
                                    const std::string &fim);
// Failed passes from `inicio` on.
int passagensFalhas(Banco &b, const ChaveCache &k, const std::string &inicio);

// The grid of the clean pass of `data`, or of the newest clean pass.
std::optional<std::pair<std::string, std::vector<float>>>
gradePassagem(Banco &b, const ChaveCache &k, const std::optional<std::string> &data, const Grade &g);
// Grids of every clean pass from `inicio` to `fim`.
std::vector<std::vector<float>> gradesPeriodo(Banco &b, const ChaveCache &k, const std::string &inicio,
                                              const std::string &fim, const Grade &g);

} // namespace lavrinox::imagens
