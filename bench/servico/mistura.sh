#!/usr/bin/env bash
# Reads and writes at 64 connections: fields.list over 200 fields with 0, 1, 10
# and 75 % of the requests being fields.update of one of those fields (each
# write changes the list, so the shared answer is dropped and built again).
# Figures: all requests/s, the reads' requests/s as a share of the HTTP floor
# (/saude, same connections, same run) and the p99 of all requests.
# ESCRITAS="0" runs only the shares given.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/servico/comum.sh
TMP=$(mktemp -d)
trap 'parar; rm -rf "$TMP"' EXIT
iniciar "$TMP/dados"
registrar
semearTalhoes 200

read -r piso p99piso e1 s1 < <(medir 64 "$URL/saude")
linha "piso HTTP (/saude)" "$piso" "$p99piso" "$e1" "$s1"
for P in ${ESCRITAS:-0 1 10 75}; do
  cat >"$TMP/mistura.lua" <<LUA
local cab = {["authorization"] = "Bearer $TOKEN", ["content-type"] = "application/json"}
local n = 0
math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
request = function()
  n = n + 1
  if math.random(100) <= $P then
    return wrk.format("POST", "/trpc/fields.update", cab, '{"id":"$TALHAO","nome":"Talhão ' .. n .. '"}')
  end
  return wrk.format("GET", "/trpc/fields.list", cab)
end
LUA
  read -r rps p99 e s < <(medir 64 "$URL/trpc/fields.list" -s "$TMP/mistura.lua")
  leituras=$(python3 -c "print(f'{float($rps)*(100-$P)/100:.0f}')")
  linha "fields.list + $P % escritas" "$rps" "$p99" "$e" "$s"
  echo "  leituras $leituras req/s = $(razao "$leituras" "$piso") do piso   (meta: >= 60 % sem escritas, >= 40 % com 10 %)"
done
echo "os dois lados: 64 conexões wrk -t$FIOS_WRK em loopback, $DURACAO cada; o piso responde sem banco nem token; p99 mistura leituras e escritas"
