#!/usr/bin/env bash
# Runs a command on a private virtual X display. Xvfb picks a free display number itself
# (-displayfd), so runs side by side never race for one as `xvfb-run -a` does.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
Xvfb -displayfd 3 -screen 0 "${TELA:-1600x1000x24}" -nolisten tcp -noreset 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
read -r -t 30 numero <&3 || { echo "o Xvfb não iniciou" >&2; exit 1; }
exec 3>&-
DISPLAY=:$numero "$@"
