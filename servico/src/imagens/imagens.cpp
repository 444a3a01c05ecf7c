#include "imagens/imagens.hpp"

#include "imagens/leitor.hpp"
#include "imagens/png.hpp"
#include "relogio.hpp"
#include "wire/envelope.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace lavrinox::imagens {

namespace {

using Relogio = std::chrono::steady_clock;

// A search is used for a day; after a failure, the same outline is tried
// again (search or failed passes) once this pause has passed.
constexpr int64_t kValidadeBusca = 86400;
constexpr int64_t kPausaAposFalha = 30;

const char *kFalhaLeitura =
    "Não foi possível ler as imagens de satélite deste talhão. Tente novamente mais tarde.";

std::string dataBr(const std::string &iso) {
  return iso.size() == 10 ? iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) : iso;
}

} // namespace

std::string hojeUtc() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[16];
  std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
  return b;
}

std::string mesesAntes(const std::string &dia, int meses) {
  int a = std::stoi(dia.substr(0, 4)), m = std::stoi(dia.substr(5, 2)), d = std::stoi(dia.substr(8, 2));
  int total = a * 12 + (m - 1) - meses;
  a = total / 12;
  m = total % 12 + 1;
  static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int ultimo = dias[m - 1] + (m == 2 && ((a % 4 == 0 && a % 100 != 0) || a % 400 == 0));
  char b[48];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", a, m, std::min(d, ultimo));
  return b;
}

struct ServicoImagens::Trabalho {
  std::string nome;
  ChaveCache chave;
  Contorno contorno;
  Grade grade;
  std::vector<uint8_t> dentro;
  int meses = 0;
  std::string inicio, fim;
  int restantes = 0;
  bool terminado = false;
  std::optional<std::string> falha; // the search's failure, for the user
  Relogio::time_point terminouEm;
};

ServicoImagens::ServicoImagens(Banco &banco, ConfiguracaoImagens config)
    : ServicoImagens(banco, config, criarFonte(config)) {}

ServicoImagens::ServicoImagens(Banco &banco, ConfiguracaoImagens config, std::unique_ptr<Fonte> fonte)
    : banco_(banco), config_(std::move(config)), fonte_(std::move(fonte)) {
  std::fprintf(stderr, "imagens: fonte %s\n", fonte_->identidade().c_str());
  for (int i = 0; i < std::max(1, config_.fios); ++i)
    fios_.emplace_back([this] { trabalhar(); });
}

ServicoImagens::~ServicoImagens() {
  {
    std::lock_guard trava(m_);
    parar_ = true;
  }
  temTarefa_.notify_all();
  mudou_.notify_all();
  for (auto &f : fios_)
    f.join();
}

void ServicoImagens::agendar(std::function<void()> tarefa) {
  fila_.push_back(std::move(tarefa));
  temTarefa_.notify_one();
}

void ServicoImagens::trabalhar() {
  for (;;) {
    std::function<void()> tarefa;
    {
      std::unique_lock trava(m_);
      temTarefa_.wait(trava, [this] { return parar_ || !fila_.empty(); });
      if (parar_)
        return;
      tarefa = std::move(fila_.front());
      fila_.pop_front();
    }
    tarefa();
  }
}

std::shared_ptr<ServicoImagens::Trabalho> ServicoImagens::garantirTrabalho(const std::string &org,
                                                                           const Contorno &c, int meses,
                                                                           std::unique_lock<std::mutex> &) {
  ChaveCache chave{org, chaveContorno(c, fonte_->identidade())};
  std::string nome = org + "|" + chave.contorno + "|" + std::to_string(meses);
  auto it = trabalhos_.find(nome);
  if (it != trabalhos_.end()) {
    auto &t = it->second;
    if (!t->terminado)
      return t;
    if (t->falha && Relogio::now() - t->terminouEm < std::chrono::seconds(kPausaAposFalha))
      return t;
    trabalhos_.erase(it);
  }
  std::string fim = hojeUtc(), inicio = mesesAntes(fim, meses);
  int64_t agora = agoraSegundos();
  if (buscaRecente(banco_, chave, meses, agora - kValidadeBusca) &&
      passagensALer(banco_, chave, inicio, agora - kPausaAposFalha).empty())
    return nullptr;
  auto t = std::make_shared<Trabalho>();
  t->nome = nome;
  t->chave = chave;
  t->contorno = c;
  t->grade = gradeDoContorno(c);
  t->dentro = celulasDentro(t->grade, c);
  t->meses = meses;
  t->inicio = inicio;
  t->fim = fim;
  trabalhos_[nome] = t;
  agendar([this, t] { buscar(t); });
  return t;
}

void ServicoImagens::terminar(Trabalho &t) {
  t.terminado = true;
  t.terminouEm = Relogio::now();
  mudou_.notify_all();
}

void ServicoImagens::buscar(std::shared_ptr<Trabalho> t) {
  std::vector<PassagemALer> aLer;
  try {
    int64_t agora = agoraSegundos();
    if (!buscaRecente(banco_, t->chave, t->meses, agora - kValidadeBusca)) {
      auto cenas = fonte_->buscar(t->contorno, t->inicio, t->fim);
      std::map<std::string, std::vector<Cena>> porData;
      size_t usadas = 0;
      for (auto &c : cenas)
        if (c.nuvens <= kNuvensMaximas) {
          porData[c.data].push_back(std::move(c));
          ++usadas;
        }
      registrarPassagens(banco_, t->chave, porData);
      registrarBusca(banco_, t->chave, t->meses, agora);
      std::fprintf(stderr, "imagens: %zu cenas (%zu com nuvens demais), %zu passagens de %s a %s\n",
                   cenas.size(), cenas.size() - usadas, porData.size(), t->inicio.c_str(), t->fim.c_str());
    }
    aLer = passagensALer(banco_, t->chave, t->inicio, agora - kPausaAposFalha);
  } catch (const FalhaExterna &e) {
    std::fprintf(stderr, "imagens: busca falhou: %s %s\n", e.what(), e.detalhe().c_str());
    std::lock_guard trava(m_);
    t->falha = e.what();
    terminar(*t);
    return;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "imagens: busca falhou: %s\n", e.what());
    std::lock_guard trava(m_);
    t->falha = "Falha interna ao montar as imagens de satélite. Tente novamente.";
    terminar(*t);
    return;
  }
  std::lock_guard trava(m_);
  t->restantes = static_cast<int>(aLer.size());
  if (aLer.empty())
    terminar(*t);
  for (auto &p : aLer)
    agendar([this, t, p = std::move(p)]() mutable { lerPassagem(t, std::move(p)); });
}

void ServicoImagens::lerPassagem(std::shared_ptr<Trabalho> t, PassagemALer p) {
  std::string nome = t->chave.org + "|" + t->chave.contorno + "|" + p.data;
  {
    std::unique_lock trava(m_);
    mudou_.wait(trava, [&] { return parar_ || !lendo_.count(nome); });
    if (parar_)
      return;
    lendo_.insert(nome);
  }
  try {
    // Another period's worker may have read it meanwhile.
    if (passagemALer(banco_, t->chave, p.data, agoraSegundos() - kPausaAposFalha)) {
      std::vector<float> ndvi(t->grade.celulas(), NAN);
      int lidas = 0;
      // Scenes of one date (neighbouring tiles) fill each other's gaps.
      for (const auto &cena : p.cenas) {
        try {
          auto v = ndviDaCena(*fonte_, cena, t->grade, t->dentro, config_.prazo);
          fonte_->liberar(cena);
          for (size_t i = 0; i < v.size(); ++i)
            if (std::isnan(ndvi[i]))
              ndvi[i] = v[i];
          ++lidas;
        } catch (const FalhaExterna &e) {
          fonte_->liberar(cena);
          std::fprintf(stderr, "imagens: cena %s não lida: %s %s\n", cena.id.c_str(), e.what(),
                       e.detalhe().c_str());
        }
      }
      if (lidas == 0) {
        gravarFalha(banco_, t->chave, p.data, agoraSegundos());
      } else {
        gravarPassagem(banco_, t->chave, p.data, resumir(ndvi, t->dentro), t->grade, ndvi);
      }
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "imagens: passagem %s falhou: %s\n", p.data.c_str(), e.what());
  }
  std::lock_guard trava(m_);
  lendo_.erase(nome);
  if (--t->restantes == 0)
    terminar(*t);
  mudou_.notify_all();
}

SerieNdvi ServicoImagens::serie(const std::string &org, const Contorno &c, int meses) {
  std::optional<std::string> falha;
  bool ativo = false;
  {
    std::unique_lock trava(m_);
    auto t = garantirTrabalho(org, c, meses, trava);
    ativo = t && !t->terminado;
    if (t && t->terminado)
      falha = t->falha;
  }
  ChaveCache chave{org, chaveContorno(c, fonte_->identidade())};
  std::string fim = hojeUtc(), inicio = mesesAntes(fim, meses);
  SerieNdvi s{pontosSerie(banco_, chave, inicio, fim), ativo};
  if (!ativo && s.pontos.empty()) {
    if (falha)
      throw ErroRpc(CodigoErro::INTERNAL_SERVER_ERROR, *falha);
    if (passagensFalhas(banco_, chave, inicio) > 0)
      throw ErroRpc(CodigoErro::INTERNAL_SERVER_ERROR, kFalhaLeitura);
  }
  return s;
}

ImagemNdvi ServicoImagens::imagem(const std::string &org, const Contorno &c,
                                  const std::optional<std::string> &data) {
  ChaveCache chave{org, chaveContorno(c, fonte_->identidade())};
  Grade g = gradeDoContorno(c);
  auto r = gradePassagem(banco_, chave, data, g);
  if (!r)
    throw ErroRpc(CodigoErro::NOT_FOUND,
                  data ? "Não há imagem do satélite sem nuvens deste talhão em " + dataBr(*data) + "."
                       : std::string("Ainda não há imagem do satélite sem nuvens deste talhão."));
  return {g, pngNdvi(g, r->second)};
}

RasterNdvi ServicoImagens::composicao(const std::string &org, const Contorno &c, int meses) {
  std::optional<std::string> falha;
  {
    std::unique_lock trava(m_);
    auto t = garantirTrabalho(org, c, meses, trava);
    if (t) {
      auto limite =
          Relogio::now() + std::chrono::milliseconds(static_cast<int64_t>(config_.esperaComposicao * 1000));
      if (!mudou_.wait_until(trava, limite, [&] { return t->terminado || parar_; }))
        throw ErroRpc(CodigoErro::PRECONDITION_FAILED, "As imagens de satélite deste contorno ainda estão "
                                                       "sendo lidas. Tente novamente em alguns instantes.");
      falha = t->falha;
    }
  }
  ChaveCache chave{org, chaveContorno(c, fonte_->identidade())};
  Grade g = gradeDoContorno(c);
  std::string fim = hojeUtc(), inicio = mesesAntes(fim, meses);
  auto grades = gradesPeriodo(banco_, chave, inicio, fim, g);
  if (grades.empty()) {
    if (falha)
      throw ErroRpc(CodigoErro::INTERNAL_SERVER_ERROR, *falha);
    if (passagensFalhas(banco_, chave, inicio) > 0)
      throw ErroRpc(CodigoErro::INTERNAL_SERVER_ERROR, kFalhaLeitura);
    throw ErroRpc(CodigoErro::PRECONDITION_FAILED,
                  "Não há cenas do satélite sem nuvens para este contorno nos últimos " +
                      std::to_string(meses) + " meses. Tente um período maior.");
  }
  std::vector<const std::vector<float> *> ptrs;
  for (const auto &v : grades)
    ptrs.push_back(&v);
  return {g, medianaPorCelula(ptrs)};
}

} // namespace lavrinox::imagens
