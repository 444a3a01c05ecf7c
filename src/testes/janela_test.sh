#!/usr/bin/env bash
# The real host window under a virtual X display: one window "Lavrinox" at 1280x860
# with its minimum size, the embedded page rendered, local storage kept across restarts.
set -euo pipefail
HOST=$1
SONDA=$2
falhar() { echo "FALHA: $*" >&2; exit 1; }

if [[ -z ${LAVRINOX_XVFB_INTERNO:-} ]]; then
  # Without a display the start ends at once with the product's message and code 101.
  set +e
  saida=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$HOST" 2>&1)
  codigo=$?
  set -e
  [[ $codigo -eq 101 ]] || falhar "sem tela: código $codigo"
  [[ $saida == *"erro ao iniciar o aplicativo Lavrinox: "* ]] || falhar "sem tela: $saida"
  exec "$(dirname "$0")/../../scripts/com-tela.sh" env LAVRINOX_XVFB_INTERNO=1 "$0" "$@"
fi

tmp=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$tmp" 2>/dev/null || true' EXIT
export HOME=$tmp XDG_DATA_HOME=$tmp/dados XDG_CACHE_HOME=$tmp/cache XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/execucao
mkdir -m 700 "$XDG_RUNTIME_DIR"
artefatos=${LAVRINOX_ARTEFATOS:-$(cd "$(dirname "$0")/../.." && pwd)/artefatos}
mkdir -p "$artefatos"

# Release host: exactly one visible top-level window with the configured title and size.
"$HOST" 2>"$tmp/stderr" &
pid=$!
ids=""
for _ in $(seq 1 150); do
  ids=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)
  [[ -n $ids ]] && break
  kill -0 "$pid" 2>/dev/null || falhar "o host terminou antes de abrir a janela: $(cat "$tmp/stderr")"
  sleep 0.2
done
[[ $(grep -c . <<<"$ids") -eq 1 ]] || falhar "esperava uma janela visível, achei: ${ids:-nenhuma}"
[[ $(xdotool getwindowname "$ids") == Lavrinox ]] || falhar "título: $(xdotool getwindowname "$ids")"
geometria=$(xdotool getwindowgeometry "$ids" | sed -n 's/^ *Geometry: //p')
[[ $geometria == 1280x860 ]] || falhar "tamanho: $geometria"
xprop -id "$ids" WM_NORMAL_HINTS | grep -q "minimum size: 960 by 640" || falhar "sem tamanho mínimo 960x640"
xprop -id "$ids" WM_WINDOW_ROLE | grep -q '"main"' || falhar "a janela não se chama main"
xprop -id "$ids" _NET_WM_ICON | grep -q "32 x 32" || falhar "sem o ícone 32x32"
# The page is drawn once its script has run; a loaded machine takes a while.
cores=0
for _ in $(seq 1 100); do
  import -window "$ids" "$artefatos/janela-host.png"
  cores=$(convert "$artefatos/janela-host.png" -format %k info:)
  [[ $cores -gt 2 ]] && break
  sleep 0.3
done
[[ $cores -gt 2 ]] || falhar "a janela parece vazia ($cores cores)"
if grep -qiE "erro|panicked" "$tmp/stderr"; then falhar "o host relatou: $(cat "$tmp/stderr")"; fi
# A fault signal sent from outside is named as such, not as a stack overflow.
kill -SEGV "$pid"
wait "$pid" 2>/dev/null || true
grep -qE "erro fatal: sinal SIGSEGV \(falha de segmentação\) na thread '[^']+', enviado pelo processo [0-9]+" "$tmp/stderr" ||
  falhar "SIGSEGV de fora: $(cat "$tmp/stderr")"
grep -q "overflowed" "$tmp/stderr" && falhar "SIGSEGV de fora relatado como estouro de pilha"

# Test build of the host: the page rendered into #root, crypto.randomUUID, local storage written...
aguardar_raiz='for (let i = 0; i < 200 && !document.getElementById("root")?.childElementCount; i++) await new Promise(r => setTimeout(r, 50));'
saida=$("$SONDA" --avaliar "$aguardar_raiz localStorage.setItem('lavrinox.teste', 'guardado'); await new Promise(r => setTimeout(r, 300)); return [location.href, document.getElementById('root').childElementCount > 0, typeof crypto.randomUUID(), document.title];")
[[ $saida == 'resultado ["lavrinox://localhost/index.html",true,"string","Lavrinox"]' ]] || falhar "primeira execução: $saida"

# ...and read back by the next run.
saida=$("$SONDA" --avaliar "return localStorage.getItem('lavrinox.teste');")
[[ $saida == 'resultado "guardado"' ]] || falhar "segunda execução: $saida"
[[ -d $XDG_DATA_HOME/br.com.lavrinox.app ]] || falhar "dados da visualização web fora da pasta do usuário"

# The page's confirm becomes a native dialog; Return answers it with OK.
"$SONDA" --avaliar "setTimeout(() => { window.__resposta = confirm('Excluir o talhão?'); }, 50); for (let i = 0; i < 300 && window.__resposta === undefined; i++) await new Promise(r => setTimeout(r, 50)); return window.__resposta ?? null;" >"$tmp/confirmar" &
pid=$!
dialogo=""
for _ in $(seq 1 150); do
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
    [[ $(xdotool getwindowgeometry "$w" | sed -n 's/^ *Geometry: //p') != 1280x860 ]] && dialogo=$w
  done
  [[ -n $dialogo ]] && break
  sleep 0.2
done
[[ -n $dialogo ]] || falhar "o confirm da página não abriu um diálogo nativo"
[[ $(xdotool getwindowname "$dialogo") == Lavrinox ]] || falhar "título do diálogo: $(xdotool getwindowname "$dialogo")"
xdotool windowfocus --sync "$dialogo" key --window "$dialogo" Return
wait "$pid" || falhar "a sonda do diálogo falhou"
[[ $(cat "$tmp/confirmar") == "resultado true" ]] || falhar "resposta do confirm: $(cat "$tmp/confirmar")"

echo "janela: 1 passed, 0 failed"
