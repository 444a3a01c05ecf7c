#!/usr/bin/env bash
# Runs the service's fuzz target for N seconds over the seeds; new inputs go
# to a temporary corpus. Prints libFuzzer's closing line and fails on a finding.
set -euo pipefail
ALVO=$(realpath "$1")
SEGUNDOS=${2:-30}
SEMENTES=$(cd "$(dirname "$0")/sementes" && pwd)
CORPUS=$(mktemp -d)
trap 'rm -rf "$CORPUS"' EXIT
cd "$CORPUS"
"$ALVO" -max_total_time="$SEGUNDOS" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 "$CORPUS" "$SEMENTES" 2>saida.log || {
  grep -E "ERROR|SUMMARY|Test unit written" saida.log >&2 || tail -20 saida.log >&2
  exit 1
}
grep -E "^Done [0-9]+ runs" saida.log
echo "1 passed, 0 failed"
