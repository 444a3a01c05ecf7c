#!/usr/bin/env bash
# Time from navigation to an interactive sign-in form inside the desktop host
# (its test build), fresh web-view profile per run, under a virtual display.
set -euo pipefail
SONDA=${1:-build/bin/lavrinox-sonda}
RODADAS=${RODADAS:-9}
if [[ -z ${LAVRINOX_XVFB_INTERNO:-} ]]; then
  exec "$(dirname "$0")/../../scripts/com-tela.sh" env LAVRINOX_XVFB_INTERNO=1 "$0" "$@"
fi
marcar='new MutationObserver(() => { const c = document.getElementById("login-email"); if (c && !c.disabled && !window.__interativo) window.__interativo = performance.now(); }).observe(document, { childList: true, subtree: true });'
esperar='while (window.__interativo === undefined) await new Promise((r) => setTimeout(r, 20)); return window.__interativo;'
tempos=()
for _ in $(seq 1 "$RODADAS"); do
  perfil=$(mktemp -d)
  linha=$(HOME=$perfil XDG_DATA_HOME=$perfil XDG_CACHE_HOME=$perfil XDG_RUNTIME_DIR=$perfil "$SONDA" --script-inicial "$marcar" --avaliar "$esperar")
  rm -rf "$perfil" 2>/dev/null || true
  tempos+=("${linha#resultado }")
done
printf '%s\n' "${tempos[@]}" | sort -g | awk -v n="$RODADAS" '{ t[NR] = $1 } END {
  printf "formulário de entrada interativo (host, %d rodadas): mediana %.0f ms (mín %.0f, máx %.0f)\n", n, t[int((n + 1) / 2)], t[1], t[n] }'
