#!/usr/bin/env bash
# Imagery pipeline: a 100 ha field over 12 and 36 months of scenes from the
# loopback STAC catalogue, through lavrinox-servico, next to gdalwarp +
# gdal_calc.py doing the same window, mask and NDVI per scene in the same run.
# Figures only; a failure to measure is printed, never a verdict.
set -uo pipefail
cd "$(dirname "$0")/../.."
command -v gdal_calc.py >/dev/null || echo "(gdal_calc.py ausente: instale python3-gdal)"
LAVRINOX_SERVICO_BIN=${LAVRINOX_SERVICO_BIN:-$PWD/build/bin/lavrinox-servico} \
  npx vitest run --config bench/imagens/vitest.config.ts --reporter=dot --silent=false 2>&1 \
  | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^(imagens|  )' || echo "falha ao medir"
