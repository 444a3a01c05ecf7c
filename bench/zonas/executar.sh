#!/usr/bin/env bash
# Zone screens: MapaZonas first render and selection change in Chromium and in the desktop window,
# next to bare Leaflet; the editor's grid of about 3,000 cells generated and saved end to end.
# Figures only; a failure to measure is printed, never a verdict.
set -uo pipefail
cd "$(dirname "$0")/../.."
npx vitest run --config bench/zonas/vitest.config.ts --reporter=dot --silent=false 2>&1 \
  | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^(mapa|janela|editor)' || echo "falha ao medir"
