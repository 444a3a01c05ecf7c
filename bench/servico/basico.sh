#!/usr/bin/env bash
# lavrinox-servico on loopback with wrk (64 connections, keep-alive): requests/s and
# p99 latency of auth.me and fields.list over 200 fields, each next to the same
# server's trivial route (the HTTP floor) in the same run; then analyses.save of a
# 2 MB document: throughput and the service's peak memory. Figures, not pass/fail.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/servico/comum.sh
CONEXOES=${CONEXOES:-64}
TMP=$(mktemp -d)
trap 'parar; rm -rf "$TMP"' EXIT
iniciar "$TMP/dados"
registrar
semearTalhoes 200
N=$(get fields.list | json 'len(d["result"]["data"])')

echo "serviço: $URL  ($N talhões, $CONEXOES conexões, $DURACAO por medida, wrk -t$FIOS_WRK)"
read -r piso1 p99piso1 e1 _ < <(medir "$CONEXOES" "$URL/saude")
read -r me p99me e2 _ < <(medir "$CONEXOES" "$URL/trpc/auth.me" -H "authorization: Bearer $TOKEN")
linha "piso HTTP (/saude)" "$piso1" "$p99piso1" "$e1"
linha "auth.me" "$me" "$p99me" "$e2"
echo "  auth.me / piso = $(razao "$me" "$piso1")"
read -r piso2 p99piso2 e3 _ < <(medir "$CONEXOES" "$URL/saude")
read -r fl p99fl e4 _ < <(medir "$CONEXOES" "$URL/trpc/fields.list" -H "authorization: Bearer $TOKEN")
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
read -r sv p99sv e5 _ < <(medir "${CONEXOES_SALVAR:-8}" "$URL/trpc/analyses.save" -s "$TMP/salvar.lua")
PICO=$(memoria)
linha "analyses.save ($(( TAM / 1024 )) KB)" "$sv" "$p99sv" "$e5"
echo "  vazão = $(python3 -c "print(f'{float($sv)*$TAM/1048576:.1f} MB/s')")   pico de memória do serviço (VmHWM) = $PICO   (${CONEXOES_SALVAR:-8} conexões)"
