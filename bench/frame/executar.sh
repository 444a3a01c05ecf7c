#!/usr/bin/env bash
# Main script size (raw and Brotli) next to the original build, time until the sign-in form
# is interactive in headless Chromium and in the desktop host, and inside the window: frames
# while a dialog opens and a 10 MB FileReader read next to Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
DIST=${LAVRINOX_DIST:-dist}
REF_BRUTO=3708990
REF_BROTLI=1064595

principal=$(grep -o 'src="/assets/[^"]*\.js"' "$DIST/index.html" | head -1 | sed 's/src="\/\(.*\)"/\1/')
bruto=$(stat -c %s "$DIST/$principal")
comprimido=$(brotli -c -q 11 "$DIST/$principal" | wc -c)
razao() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "script principal: $principal"
echo "  bruto:  $bruto bytes (original $REF_BRUTO; razão $(razao "$bruto" "$REF_BRUTO"))"
echo "  brotli: $comprimido bytes (original $REF_BROTLI; razão $(razao "$comprimido" "$REF_BROTLI"))"
node bench/frame/interativo.mjs "$DIST"
bash bench/frame/interativo-host.sh "${LAVRINOX_BIN:-build/bin}/lavrinox-sonda"
LAVRINOX_SERVICO_BIN=${LAVRINOX_SERVICO_BIN:-$PWD/build/bin/lavrinox-servico} LAVRINOX_DIST=$(realpath "$DIST") \
  npx vitest run --config bench/frame/vitest.config.ts --reporter=dot --silent=false 2>&1 \
  | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^frame:' || echo "falha ao medir na janela"
