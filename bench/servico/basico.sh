#!/usr/bin/env bash
# lavrinox-servico on loopback with wrk (64 connections, keep-alive): requests/s and
# p99 latency of auth.me and fields.list over 200 fields, each next to the same
# server's trivial route (the HTTP floor) in the same run; then analyses.save of a
# 2 MB document: throughput and the service's peak memory. Figures, not pass/fail.
set -euo pipefail
cd "$(dirname "$0")/../.."

BIN=${LAVRINOX_SERVICO_BIN:-build/bin/lavrinox-servico}
DURACAO=${DURACAO:-5s}
CONEXOES=${CONEXOES:-64}
FIOS_WRK=${FIOS_WRK:-4}
command -v wrk >/dev/null || { echo "wrk não encontrado (apt-get install wrk)"; exit 1; }
[ -x "$BIN" ] || { echo "binário não encontrado: $BIN"; exit 1; }

TMP=$(mktemp -d)
PID=""
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$TMP"' EXIT

"$BIN" --dados "$TMP/dados" --porta 0 --silencioso --custo-senha minimo --fios "${FIOS_SERVICO:-64}" >"$TMP/saida" &
PID=$!
for _ in $(seq 100); do grep -q escutando "$TMP/saida" && break; sleep 0.05; done
URL=$(sed -n 's/^escutando em //p' "$TMP/saida")
[ -n "$URL" ] || { echo "o serviço não subiu"; exit 1; }

json() { python3 -c "import json,sys; d=json.load(sys.stdin); print($1)"; }
post() { curl -sf -X POST "$URL/trpc/$1" -H 'content-type: application/json' ${TOKEN:+-H "authorization: Bearer $TOKEN"} --data-binary "$2"; }
get() { curl -sf "$URL/trpc/$1" ${TOKEN:+-H "authorization: Bearer $TOKEN"}; }

TOKEN=""
TOKEN=$(post auth.register '{"nome":"Bench","email":"bench@lavrinox.local","senha":"senha-bench","organizacaoNome":"Bench"}' \
  | json 'd["result"]["data"]["accessToken"]')
post producers.create '{"nome":"Produtor"}' >/dev/null
PRODUTOR=$(get producers.list | json 'd["result"]["data"][0]["id"]')
post farms.create "{\"producerId\":\"$PRODUTOR\",\"nome\":\"Fazenda\",\"uf\":\"GO\"}" >/dev/null
FAZENDA=$(get farms.list | json 'd["result"]["data"][0]["id"]')
for i in $(seq 1 200); do post fields.create "{\"farmId\":\"$FAZENDA\",\"nome\":\"Talhão $i\",\"areaHa\":$i.5}" >/dev/null; done
TALHAO=$(get fields.list | json 'd["result"]["data"][0]["id"]')
N=$(get fields.list | json 'len(d["result"]["data"])')

# One wrk run: prints "requests/s p99(ms)".
medir() {
  local saida
  saida=$(wrk -t"$FIOS_WRK" -c"$1" -d"$DURACAO" --latency "${@:3}" "$2")
  local rps p99
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$saida")
  p99=$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us$/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms$/,"",v)} else if (v ~ /s$/) {sub(/s$/,"",v); v*=1000}; print v}' <<<"$saida")
  local erros
  erros=$(awk '/Non-2xx/ {print $NF}' <<<"$saida")
  echo "$rps ${p99:-?} ${erros:-0}"
}

linha() { printf '%-28s %12s req/s   p99 %8s ms   não-2xx %s\n' "$1" "$2" "$3" "$4"; }
razao() { python3 -c "print(f'{100*float($1)/float($2):.0f} %')"; }

echo "serviço: $URL  ($N talhões, $CONEXOES conexões, $DURACAO por medida, wrk -t$FIOS_WRK)"
read -r piso1 p99piso1 e1 < <(medir "$CONEXOES" "$URL/saude")
read -r me p99me e2 < <(medir "$CONEXOES" "$URL/trpc/auth.me" -H "authorization: Bearer $TOKEN")
linha "piso HTTP (/saude)" "$piso1" "$p99piso1" "$e1"
linha "auth.me" "$me" "$p99me" "$e2"
echo "  auth.me / piso = $(razao "$me" "$piso1")"
read -r piso2 p99piso2 e3 < <(medir "$CONEXOES" "$URL/saude")
read -r fl p99fl e4 < <(medir "$CONEXOES" "$URL/trpc/fields.list" -H "authorization: Bearer $TOKEN")
linha "piso HTTP (/saude)" "$piso2" "$p99piso2" "$e3"
linha "fields.list ($N talhões)" "$fl" "$p99fl" "$e4"
echo "  fields.list / piso = $(razao "$fl" "$piso2")   (meta: >= 50 %)"

# analyses.save of a 2 MB document, overwriting one analysis so the file stays small.
ID=$(post analyses.save "{\"farmId\":\"$FAZENDA\",\"fieldId\":\"$TALHAO\",\"nome\":\"Grande\"}" | json 'd["result"]["data"]["id"]')
python3 - "$TMP/corpo.json" "$ID" "$FAZENDA" "$TALHAO" <<'PY'
import json, sys
arquivo, id_, fazenda, talhao = sys.argv[1:]
amostras = []
corpo = {"id": id_, "farmId": fazenda, "fieldId": talhao, "nome": "Grande", "laudo": {"amostras": amostras}}
i = 0
while len(json.dumps(corpo)) < 2 * 1024 * 1024:
    amostras.extend({"id": f"A{i + k}", "phCaCl2": 5.1, "pMehlich": 12.25, "k": 0.31, "nota": "x" * 40} for k in range(500))
    i += 500
open(arquivo, "w").write(json.dumps(corpo))
PY
cat >"$TMP/salvar.lua" <<LUA
local f = io.open("$TMP/corpo.json", "rb")
wrk.method = "POST"
wrk.body = f:read("*a")
f:close()
wrk.headers["content-type"] = "application/json"
wrk.headers["authorization"] = "Bearer $TOKEN"
LUA
TAM=$(stat -c %s "$TMP/corpo.json")
read -r sv p99sv e5 < <(medir "${CONEXOES_SALVAR:-8}" "$URL/trpc/analyses.save" -s "$TMP/salvar.lua")
PICO=$(awk '/VmHWM/ {print $2 " " $3}' "/proc/$PID/status")
linha "analyses.save ($(( TAM / 1024 )) KB)" "$sv" "$p99sv" "$e5"
echo "  vazão = $(python3 -c "print(f'{float($sv)*$TAM/1048576:.1f} MB/s')")   pico de memória do serviço (VmHWM) = $PICO   (${CONEXOES_SALVAR:-8} conexões)"
