# Satellite-imagery pipeline, built into the service's core library.
pkg_check_modules(GDAL REQUIRED IMPORTED_TARGET gdal)
target_sources(lavrinox_servico_nucleo PRIVATE
  src/imagens/contorno.cpp
  src/imagens/ndvi.cpp
  src/imagens/endereco.cpp
  src/imagens/saida.cpp
  src/imagens/gdal.cpp
  src/imagens/stac.cpp
  src/imagens/fonte.cpp
  src/imagens/leitor.cpp
  src/imagens/png.cpp
  src/imagens/cache.cpp
  src/imagens/poda.cpp
  src/imagens/agenda.cpp
  src/imagens/imagens.cpp
  src/imagens/procedimentos.cpp
)
target_link_libraries(lavrinox_servico_nucleo PUBLIC PkgConfig::GDAL)

add_executable(lavrinox-imagens-testes
  testes/unit/imagens_contorno_test.cpp
  testes/unit/imagens_ndvi_test.cpp
  testes/unit/imagens_stac_test.cpp
  testes/unit/imagens_agenda_test.cpp
  testes/unit/imagens_poda_test.cpp
  testes/unit/imagens_cache_test.cpp
  testes/unit/imagens_leitor_test.cpp
)
target_link_libraries(lavrinox-imagens-testes PRIVATE lavrinox_servico_nucleo GTest::gtest_main)
gtest_discover_tests(lavrinox-imagens-testes)
