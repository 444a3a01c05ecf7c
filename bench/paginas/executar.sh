#!/usr/bin/env bash
# Page benchmarks in headless Chromium against a real service: the platform users page
# with 10,000 users and the field's season history with 20 seasons, each next to the
# service calls alone (the floor the page cannot beat). Figures, not pass/fail.
set -euo pipefail
cd "$(dirname "$0")/../.."
LAVRINOX_SERVICO_BIN=${LAVRINOX_SERVICO_BIN:-$PWD/build/bin/lavrinox-servico} LAVRINOX_DIST=${LAVRINOX_DIST:-$PWD/dist} \
  npx vitest run --config bench/paginas/vitest.config.ts --reporter=dot --silent=false 2>&1 | grep -E '^(  |\[|==)' || true
