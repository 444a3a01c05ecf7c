#!/usr/bin/env bash
# A real consultant's portfolio (5,000 producers, 10,000 farms, 20,000 fields
# each with a ~60 KB zone set, 2,000 analyses with their reports), seeded
# through the procedures by semear.py. Each figure is a ratio of two
# measurements of the same run:
#  1. the four long lists rebuilt on every call (answer cache off) against the
#     same bytes from the cache, ms per call on one kept-alive connection
#     (median of 20), and rebuilt after a farm write (the farm names read again);
#  2. p99 of 64 connections asking the largest lists (the analyses' one of
#     about 7.5 MB among them), cache on against off, from a client with
#     threads enough to read them;
#  3. reads (a farm's fields, a field's zone sets) with 10 % of the calls saving
#     a ~60 KB zone set as the editor does (each save's text differs from the
#     stored one), as a share of the HTTP floor (/saude, same connections),
#     and the saves per second.
# PORTFOLIO=DIR keeps the seeded folder (seeded there when it holds no
# database; the mix writes zone sets into it). Figures, not pass/fail.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/servico/comum.sh
TMP=$(mktemp -d)
trap 'parar; rm -rf "$TMP"' EXIT
PASTA=${PORTFOLIO:-$TMP/dados}

if [ ! -f "$PASTA/lavrinox.db" ]; then
  iniciar "$PASTA" --validade-acesso 86400
  registrar
  python3 bench/servico/semear.py "$URL" "$TOKEN" ${PORTFOLIO_TAMANHOS:-}
  parar
fi
chamar() { python3 bench/servico/chamar.py "$URL" "$TOKEN" "$@"; }
LISTAS="analyses.listAll fields.list farms.list producers.list"
FAZENDA=$(sqlite3 "$PASTA/lavrinox.db" "SELECT id FROM fazendas ORDER BY rowid LIMIT 1")
renomearFazenda() { post farms.update "{\"id\":\"$FAZENDA\",\"nome\":\"Fazenda Renomeada $1\"}" >/dev/null; }

echo "-- 1. listas refeitas / as mesmas do cache (ms por chamada, mediana de 20, uma conexão; meta <= 6x)"
declare -A cache refeita tamanho apos
iniciar "$PASTA"
entrar
while read -r proc mediana _ bytes; do cache[$proc]=$mediana; tamanho[$proc]=$bytes; done < <(chamar 20 /saude $LISTAS)
parar
iniciar "$PASTA" --cache-respostas 0
entrar
while read -r proc mediana _; do refeita[$proc]=$mediana; done < <(chamar 20 /saude $LISTAS)
# Each call after a farm rename: the lists that show farm names read them again.
for proc in $LISTAS; do
  for i in $(seq 10); do renomearFazenda "$i"; echo "$(chamar 1 "$proc")"; done >"$TMP/apos"
  apos[$proc]=$(awk '{print $2}' "$TMP/apos" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
done
parar
printf '%-18s %8s %10s %12s %8s %22s\n' procedimento KB "cache ms" "refeita ms" razão "após renomear fazenda"
for proc in /saude $LISTAS; do
  printf '%-18s %8s %10s %12s %8s %22s\n' "$proc" "$(( ${tamanho[$proc]} / 1024 ))" "${cache[$proc]}" "${refeita[$proc]}" \
    "$(python3 -c "print(f'{${refeita[$proc]}/${cache[$proc]}:.1f}x')")" "${apos[$proc]:-}"
done

echo "-- 2. p99 de 64 conexões pedindo as listas maiores: com cache / sem cache (meta <= 1)"
# analyses.listAll is the 7.5 MB-class answer (2,000 analyses with their reports).
# The client reads gigabytes a second here: with 4 threads wrk itself was the
# bottleneck with the cache on (4 cores busy reading, the service 1.5), and
# its own queue made the tail. 8 threads keep it from saturating.
FIOS_P99=${FIOS_P99:-8}
for proc in analyses.listAll fields.list farms.list; do
  iniciar "$PASTA"
  entrar
  read -r rc p99c ec sc < <(FIOS_WRK=$FIOS_P99 medir 64 "$URL/trpc/$proc" -H "authorization: Bearer $TOKEN")
  parar
  iniciar "$PASTA" --cache-respostas 0
  entrar
  read -r rs p99s es ss < <(FIOS_WRK=$FIOS_P99 medir 64 "$URL/trpc/$proc" -H "authorization: Bearer $TOKEN")
  parar
  linha "$proc com cache" "$rc" "$p99c" "$ec" "$sc"
  linha "$proc sem cache" "$rs" "$p99s" "$es" "$ss"
  echo "  p99 com / sem = $(python3 -c "print(f'{$p99c/$p99s:.2f}')")   (${tamanho[$proc]} bytes por resposta)"
done

echo "-- 3. leituras com 10 % de gravações de zoneamento (~60 KB) / piso HTTP (meta >= 40 %)"
# 200 farms and fields to read, 200 zone sets to save (each keeps its zone count).
sqlite3 "$PASTA/lavrinox.db" "SELECT id FROM fazendas ORDER BY random() LIMIT 200" >"$TMP/fazendas"
sqlite3 "$PASTA/lavrinox.db" "SELECT field_id FROM zoneamentos ORDER BY random() LIMIT 200" >"$TMP/talhoes"
sqlite3 "$PASTA/lavrinox.db" "SELECT id || ' ' || n_zonas FROM zoneamentos ORDER BY random() LIMIT 200" >"$TMP/zonas"
iniciar "$PASTA"
entrar
# A zone set of the portfolio, as the editor's JSON.stringify writes it.
ZONA=$(head -1 "$TMP/zonas" | cut -d' ' -f1)
get "zones.get?input=$(python3 -c "import urllib.parse; print(urllib.parse.quote('{\"id\":\"$ZONA\"}'))")" >"$TMP/zoneamento.json"
python3 - "$TMP" <<'PY'
import json, sys, urllib.parse
tmp = sys.argv[1]
q = lambda d: urllib.parse.quote(json.dumps(d, separators=(",", ":")))
ler = [f"/trpc/fields.list?input={q({'farmId': l.strip()})}" for l in open(f"{tmp}/fazendas")]
ler += [f"/trpc/zones.list?input={q({'fieldId': l.strip()})}" for l in open(f"{tmp}/talhoes")]
fc = json.dumps(json.load(open(f"{tmp}/zoneamento.json"))["result"]["data"]["geojson"], separators=(",", ":"), ensure_ascii=False)
with open(f"{tmp}/mistura.lua.dados", "w") as f:
    f.write("ler = {" + ",".join(json.dumps(x) for x in ler) + "}\n")
    f.write("zonas = {" + ",".join('{"%s",%s}' % tuple(l.split()) for l in open(f"{tmp}/zonas")) + "}\n")
    # Each save sends a set that differs from the stored one (the first zone
    # renamed), as an edit does: the same bytes again would let SQLite leave
    # the document's pages as they are, which no real save does.
    corte = fc.index('"nome":"') + len('"nome":"')
    f.write("antes = [==[" + fc[:corte] + "]==]\ndepois = [==[" + fc[corte:] + "]==]\n")
    f.write("function colecao() return antes .. math.random(1, 1000000000) .. ' ' .. depois end\n")
PY
P=${ESCRITAS:-10}
cat "$TMP/mistura.lua.dados" >"$TMP/mistura.lua"
cat >>"$TMP/mistura.lua" <<LUA
local cab = {["authorization"] = "Bearer $TOKEN", ["content-type"] = "application/json"}
math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
request = function()
  if math.random(100) <= $P then
    local z = zonas[math.random(#zonas)]
    return wrk.format("POST", "/trpc/zones.update", cab, '{"id":"' .. z[1] .. '","nome":"Zonas 2025","origem":"GRADE","geojson":'
      .. colecao() .. ',"nZonas":' .. z[2] .. ',"areaHa":' .. math.random(10, 300) .. '}')
  end
  return wrk.format("GET", ler[math.random(#ler)], cab)
end
LUA
cat >"$TMP/salvar.lua" <<LUA
$(cat "$TMP/mistura.lua.dados")
local cab = {["authorization"] = "Bearer $TOKEN", ["content-type"] = "application/json"}
request = function()
  local z = zonas[math.random(#zonas)]
  return wrk.format("POST", "/trpc/zones.update", cab, '{"id":"' .. z[1] .. '","nome":"Zonas 2025","origem":"GRADE","geojson":'
    .. colecao() .. ',"nZonas":' .. z[2] .. ',"areaHa":' .. math.random(10, 300) .. '}')
end
LUA
for rodada in $(seq "${RODADAS:-3}"); do
  read -r piso p99piso e1 s1 < <(medir 64 "$URL/saude")
  read -r rps p99 e s < <(medir 64 "$URL/saude" -s "$TMP/mistura.lua")
  leituras=$(python3 -c "print(f'{float($rps)*(100-$P)/100:.0f}')")
  linha "piso HTTP (/saude)" "$piso" "$p99piso" "$e1" "$s1"
  linha "leituras + $P % gravações" "$rps" "$p99" "$e" "$s"
  echo "  rodada $rodada: leituras $leituras req/s = $(razao "$leituras" "$piso") do piso   carga da máquina $(cut -d' ' -f1-3 /proc/loadavg)"
done
read -r sv p99sv e5 s5 < <(medir 64 "$URL/trpc/zones.update" -s "$TMP/salvar.lua")
linha "só gravações de zoneamento" "$sv" "$p99sv" "$e5" "$s5"
parar
echo "os lados de cada razão: o mesmo serviço, os mesmos dados e conexões, na mesma execução (wrk -t$FIOS_WRK, na parte 2 -t$FIOS_P99, $DURACAO por medida)"
