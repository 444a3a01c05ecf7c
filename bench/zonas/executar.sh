#!/usr/bin/env bash
# Zone screens: MapaZonas first render and selection change in Chromium, next to bare Leaflet.
# Figures only; a failure to measure is printed, never a verdict.
set -uo pipefail
cd "$(dirname "$0")/../.."
npx vitest run --config bench/zonas/vitest.config.ts --reporter=dot --silent=false 2>&1 \
  | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^(mapa|editor|host)' || echo "falha ao medir"
