#!/usr/bin/env bash
# Runs every benchmark: each bench/<name>/executar.sh prints its own figures.
set -uo pipefail
cd "$(dirname "$0")/.."
for b in bench/*/executar.sh; do
  echo "== ${b%/executar.sh}"
  bash "$b" || echo "(benchmark ${b%/executar.sh} failed)"
done
