#!/usr/bin/env bash
# Registry, analyses and home pages with a large portfolio, in Chromium and in the desktop host:
# route change to drawn rows, search keystroke to filtered rows, memory; 500, 5,000 and 50,000 records per list.
# Figures only; a failure to measure is printed, never a verdict.
set -uo pipefail
cd "$(dirname "$0")/../.."
LAVRINOX_SERVICO_BIN=${LAVRINOX_SERVICO_BIN:-$PWD/build/bin/lavrinox-servico} \
  npx vitest run --config bench/cadastro/vitest.config.ts --reporter=dot --silent=false 2>&1 \
  | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^cadastro' || echo "falha ao medir"
