# Helpers shared by the service benchmarks (sourced): start and stop a service
# on a data folder, sign in, one wrk run. Figures, not pass/fail.
BIN=${LAVRINOX_SERVICO_BIN:-build/bin/lavrinox-servico}
DURACAO=${DURACAO:-5s}
FIOS_WRK=${FIOS_WRK:-4}
command -v wrk >/dev/null || { echo "wrk não encontrado (apt-get install wrk)"; exit 1; }
[ -x "$BIN" ] || { echo "binário não encontrado: $BIN"; exit 1; }
PID=""

# iniciar PASTA [opções do serviço...]: sets URL and PID (password cost CUSTO_SENHA, minimo by default).
iniciar() {
  local pasta=$1
  shift
  mkdir -p "$pasta"
  "$BIN" --dados "$pasta" --porta 0 --silencioso --custo-senha "${CUSTO_SENHA:-minimo}" --fios "${FIOS_SERVICO:-64}" "$@" >"$pasta/saida" 2>"$pasta/erros" &
  PID=$!
  for _ in $(seq 200); do grep -q escutando "$pasta/saida" && break; sleep 0.05; done
  URL=$(sed -n 's/^escutando em //p' "$pasta/saida")
  [ -n "$URL" ] || { echo "o serviço não subiu"; exit 1; }
}

parar() {
  if [ -n "$PID" ]; then
    kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  PID=""
}

json() { python3 -c "import json,sys; d=json.load(sys.stdin); print($1)"; }
post() { curl -sf -X POST "$URL/trpc/$1" -H 'content-type: application/json' ${TOKEN:+-H "authorization: Bearer $TOKEN"} --data-binary "$2"; }
get() { curl -sf "$URL/trpc/$1" ${TOKEN:+-H "authorization: Bearer $TOKEN"}; }

registrar() {
  TOKEN=""
  TOKEN=$(post auth.register '{"nome":"Bench","email":"bench@lavrinox.local","senha":"senha-bench","organizacaoNome":"Bench"}' |
    json 'd["result"]["data"]["accessToken"]')
}

entrar() {
  TOKEN=""
  TOKEN=$(post auth.login '{"email":"bench@lavrinox.local","senha":"senha-bench"}' | json 'd["result"]["data"]["accessToken"]')
}

# semearTalhoes N: one producer, one farm and N fields for the signed-in user; sets FAZENDA and TALHAO.
semearTalhoes() {
  local produtor i
  post producers.create '{"nome":"Produtor"}' >/dev/null
  produtor=$(get producers.list | json 'd["result"]["data"][0]["id"]')
  post farms.create "{\"producerId\":\"$produtor\",\"nome\":\"Fazenda\",\"uf\":\"GO\"}" >/dev/null
  FAZENDA=$(get farms.list | json 'd["result"]["data"][0]["id"]')
  for i in $(seq 1 "$1"); do post fields.create "{\"farmId\":\"$FAZENDA\",\"nome\":\"Talhão $i\",\"areaHa\":$i.5}" >/dev/null; done
  TALHAO=$(get fields.list | json 'd["result"]["data"][0]["id"]')
}

# medir CONEXOES URL [opções do wrk...]: prints "requests/s p99(ms) non-2xx socket-errors".
medir() {
  local saida rps p99 erros soquete
  saida=$(wrk -t"$FIOS_WRK" -c"$1" -d"$DURACAO" --latency "${@:3}" "$2")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$saida")
  p99=$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us$/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/,"",v)} else if (v ~ /s$/) {sub(/s$/,"",v); v*=1000}; print v}' <<<"$saida")
  erros=$(awk '/Non-2xx/ {print $NF}' <<<"$saida")
  soquete=$(awk '/Socket errors/ {gsub(",", ""); print $4 + $6 + $8 + $10}' <<<"$saida")
  echo "$rps ${p99:-?} ${erros:-0} ${soquete:-0}"
}

linha() { printf '%-34s %12s req/s   p99 %8s ms   não-2xx %s   erros de conexão %s\n' "$1" "$2" "$3" "$4" "${5:-0}"; }
razao() { python3 -c "print(f'{100*float($1)/float($2):.0f} %')"; }
memoria() { awk '/VmHWM/ {printf "%.0f MB", $2 / 1024}' "/proc/$PID/status"; }
