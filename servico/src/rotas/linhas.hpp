#pragma once
// Each record type read from its row in one place: the columns each record
// needs (by name, as the SQL below gives them) and its JSON form.
#include "wire/envelope.hpp"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

namespace lavrinox {

// Producers: `SELECT <kColunasProdutor> FROM produtores p`.
extern const char *const kColunasProdutor;
nlohmann::json produtorJson(SQLite::Statement &q);

// Farms with their producer's name: `... FROM fazendas f JOIN produtores p`.
extern const char *const kColunasFazenda;
nlohmann::json fazendaJson(SQLite::Statement &q);

// Fields with farm and producer names and the zone count:
// `... FROM talhoes t JOIN fazendas f JOIN produtores p`. The documents
// (outline, plan, collections) only with `kDocumentosTalhao` and `docs`.
extern const char *const kColunasTalhao;
extern const char *const kDocumentosTalhao;
nlohmann::json talhaoJson(SQLite::Statement &q, Resultado *docs = nullptr);

// Zone sets: `... FROM zoneamentos z`; with `kJuncaoZoneamento` (over
// `JOIN talhoes t JOIN fazendas f`) and `docs`, the collection and the field.
extern const char *const kColunasZoneamento;
extern const char *const kJuncaoZoneamento;
nlohmann::json zoneamentoJson(SQLite::Statement &q, Resultado *docs = nullptr);

// Analyses: the summary columns over `analises a`; the list adds the farm and
// producer names (`JOIN fazendas f JOIN produtores p`); the whole record adds
// the documents and the joined farm, producer and field (`LEFT JOIN talhoes t`).
enum class FormaAnalise { RESUMO, LISTA, COMPLETA };
extern const char *const kColunasAnalise;
extern const char *const kColunasAnaliseLista;
extern const char *const kColunasAnaliseCompleta;
nlohmann::json analiseJson(SQLite::Statement &q, FormaAnalise forma, Resultado *docs = nullptr);

// Scheduled collections: `... FROM programacoes g LEFT JOIN usuarios u` (the collector).
extern const char *const kColunasProgramacao;
nlohmann::json programacaoJson(SQLite::Statement &q);

// Members: `... FROM membros m JOIN usuarios u`.
extern const char *const kColunasMembro;
nlohmann::json membroJson(SQLite::Statement &q);

// Users as the platform sees them, without their memberships: `... FROM usuarios u`.
extern const char *const kColunasUsuarioPlataforma;
nlohmann::json usuarioPlataformaJson(SQLite::Statement &q);

// Organisations with their counts: `... FROM organizacoes o`.
extern const char *const kColunasOrganizacao;
nlohmann::json organizacaoJson(SQLite::Statement &q);

} // namespace lavrinox
