#include "imagens/leitor.hpp"

#include "imagens/gdal.hpp"

#include <chrono>
#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

namespace lavrinox::imagens {

namespace {

using Relogio = std::chrono::steady_clock;

const std::string &wktWgs84() {
  static const std::string wkt = [] {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    char *texto = nullptr;
    OSRExportToWkt(srs, &texto);
    std::string s = texto ? texto : "";
    CPLFree(texto);
    OSRDestroySpatialReference(srs);
    return s;
  }();
  return wkt;
}

// A warp longer than this is given up between chunks.
int CPL_STDCALL dentroDoPrazo(double, const char *, void *fim) {
  return Relogio::now() < *static_cast<Relogio::time_point *>(fim);
}

struct Dataset {
  GDALDatasetH h = nullptr;
  ~Dataset() {
    if (h)
      GDALClose(h);
  }
};

struct OpcoesWarp {
  GDALWarpAppOptions *o = nullptr;
  ~OpcoesWarp() { GDALWarpAppOptionsFree(o); }
};

// Whether asking again later may help, by the step's HTTP status.
FalhaExterna::Duracao duracao(const SessaoGdal &s) { return duracaoDoStatus(s.statusHttp()); }

template <typename T>
std::vector<T> lerBanda(SessaoGdal &sessao, const std::string &nome, GDALDataType tipo, const Grade &g,
                        Relogio::time_point &fim) {
  // Only GeoTIFF: a band address cannot make GDAL follow a VRT or any other
  // format that names further files.
  const char *const formatos[] = {"GTiff", nullptr};
  sessao.novaEtapa();
  Dataset origem{GDALOpenEx(nome.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, formatos, nullptr, nullptr)};
  if (!origem.h) {
    // /vsicurl/ says nothing when the file is missing or is not a GeoTIFF.
    if (sessao.calada())
      throw FalhaExterna("Um arquivo de banda da cena não existe ou não é um GeoTIFF.", nome, FalhaExterna::DURADOURA);
    throw FalhaExterna("Não foi possível abrir uma banda da cena.", nome + ": " + sessao.ultimoErro(), duracao(sessao));
  }
  Dataset destino{GDALCreate(GDALGetDriverByName("MEM"), "", g.largura, g.altura, 1, tipo, nullptr)};
  double gt[6] = {g.oeste, g.passoLon(), 0, g.norte, 0, -g.passoLat()};
  GDALSetGeoTransform(destino.h, gt);
  GDALSetProjection(destino.h, wktWgs84().c_str());
  const char *args[] = {"-r", "near", "-wo", "INIT_DEST=0", nullptr};
  OpcoesWarp opcoes{GDALWarpAppOptionsNew(const_cast<char **>(args), nullptr)};
  GDALWarpAppOptionsSetProgress(opcoes.o, dentroDoPrazo, &fim);
  int usoErrado = 0;
  GDALDatasetH r = GDALWarp(nullptr, destino.h, 1, &origem.h, opcoes.o, &usoErrado);
  // A block that could not be fetched may leave zeros behind a warp that
  // reports success: any failure on the way spoils the band.
  if (!r || sessao.falhas() > 0) {
    if (Relogio::now() >= fim)
      throw FalhaExterna("A leitura da cena passou do tempo limite.", nome);
    throw FalhaExterna("Não foi possível ler uma banda da cena.", nome + ": " + sessao.ultimoErro(), duracao(sessao));
  }
  std::vector<T> valores(g.celulas());
  if (GDALRasterIO(GDALGetRasterBand(destino.h, 1), GF_Read, 0, 0, g.largura, g.altura, valores.data(), g.largura,
                   g.altura, tipo, 0, 0) != CE_None)
    throw FalhaExterna("Não foi possível ler uma banda da cena.", nome);
  return valores;
}

} // namespace

std::vector<float> ndviDaCena(const Fonte &fonte, const Cena &cena, const Grade &grade,
                              const std::vector<uint8_t> &dentro, double prazo,
                              const std::optional<std::array<double, 2>> &ponto) {
  if (ponto) {
    // One cell of about a centimetre around the point: the nearest pixel of
    // each band is the one under it.
    constexpr double kMeioLado = 5e-8;
    auto [lon, lat] = *ponto;
    Grade g{1, 1, lon - kMeioLado, lat - kMeioLado, lon + kMeioLado, lat + kMeioLado};
    float v = ndviDaCena(fonte, cena, g, {1}, prazo)[0];
    std::vector<float> ndvi(grade.celulas(), NAN);
    for (size_t i = 0; i < ndvi.size(); ++i)
      if (dentro[i])
        ndvi[i] = v;
    return ndvi;
  }
  iniciarGdal();
  SessaoGdal sessao(prazo, fonte.rotaArquivos());
  std::vector<std::string> nomes;
  try {
    // Every request has its own time-out; the whole scene gets a few of them.
    auto fim = Relogio::now() + std::chrono::milliseconds(static_cast<int64_t>(prazo * 4000));
    nomes.push_back(fonte.nomeGdal(cena.classificacao.href));
    auto scl = lerBanda<uint8_t>(sessao, nomes.back(), GDT_Byte, grade, fim);
    std::vector<float> ndvi(grade.celulas(), NAN);
    bool algumaLimpa = false;
    for (size_t i = 0; i < scl.size(); ++i)
      algumaLimpa |= dentro[i] && classeLimpa(scl[i]);
    // A pass masked all over the field needs no reflectance.
    if (!algumaLimpa)
      return ndvi;
    nomes.push_back(fonte.nomeGdal(cena.vermelho.href));
    auto vermelho = lerBanda<uint16_t>(sessao, nomes.back(), GDT_UInt16, grade, fim);
    nomes.push_back(fonte.nomeGdal(cena.infravermelho.href));
    auto infravermelho = lerBanda<uint16_t>(sessao, nomes.back(), GDT_UInt16, grade, fim);
    for (size_t i = 0; i < ndvi.size(); ++i)
      if (dentro[i])
        ndvi[i] = ndviCelula(vermelho[i], infravermelho[i], scl[i], cena.vermelho.escala, cena.infravermelho.escala);
    return ndvi;
  } catch (const FalhaExterna &) {
    // What /vsicurl/ learnt of these files (a failed answer among it) is
    // forgotten, so the next try asks again.
    for (const auto &n : nomes)
      VSICurlPartialClearCache(n.c_str());
    throw;
  }
}

} // namespace lavrinox::imagens
