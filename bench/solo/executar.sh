#!/usr/bin/env bash
# Soil benchmarks: PDF ms/page next to pdf.js's own extraction, and the per-zone engine.
set -euo pipefail
cd "$(dirname "$0")/../.."
npx vitest run --config bench/solo/vitest.config.ts --reporter=dot --silent=false 2>&1 \
  | sed 's/\x1b\[[0-9;]*m//g' | grep -E '(PDF:|Motor:|^  [a-zpm])' || { echo "falha ao medir"; exit 1; }
