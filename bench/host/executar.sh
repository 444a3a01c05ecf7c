#!/usr/bin/env bash
# Host benchmarks: asset serving against a one-shot Brotli decode, start-up and idle memory
# against Chromium's app mode.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${LAVRINOX_BIN:-build/bin}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

chave=$("$BIN/lavrinox-bench-ativos" maior)
"$BIN/lavrinox-bench-ativos" fluxo "$chave" "$tmp/fluxo.br"
echo "servir o maior script ($chave, $(stat -c %s "$tmp/fluxo.br") bytes armazenados)"
hyperfine -N --warmup 3 --runs 40 --export-json "$tmp/ativos.json" \
  "$BIN/lavrinox-bench-ativos decodificar $chave" "brotli -d -c $tmp/fluxo.br" >/dev/null
node -e '
const r = require(process.argv[1]).results;
const med = (x) => x.median * 1000;
console.log(`  nosso get+decodificação: mediana ${med(r[0]).toFixed(2)} ms`);
console.log(`  brotli -d (referência):  mediana ${med(r[1]).toFixed(2)} ms`);
console.log(`  razão: ${(r[0].median / r[1].median).toFixed(3)} (processos separados: inclui o início de cada programa)`);
' "$tmp/ativos.json"

read -r nosso ref < <("$BIN/lavrinox-bench-ativos" medir "$chave")
node -e 'const [a, b] = process.argv.slice(1).map(Number);
console.log(`  no mesmo processo: get ${(a / 1000).toFixed(2)} ms, BrotliDecoderDecompress de uma vez ${(b / 1000).toFixed(2)} ms, razão ${(a / b).toFixed(3)} (meta <= 1.05)`);' "$nosso" "$ref"

echo "início da janela até o primeiro script"
scripts/com-tela.sh node bench/host/inicio.mjs "$BIN/lavrinox-sonda" dist
TELA=1600x1000x24 scripts/com-tela.sh node bench/host/memoria.mjs "$BIN/lavrinox" dist
