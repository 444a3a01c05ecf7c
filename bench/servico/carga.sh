#!/usr/bin/env bash
# Load for CARGA_SEGUNDOS (60 s) per side: 64 normal clients calling fields.list over
# 200 fields, alone and with 500 slow connections (a header every 2 s,
# never finishing) and 100 clients sending wrong sign-ins (unknown and known
# e-mails, real password cost) at the same time, while another user signs in
# from another address. Figures: the normal clients' requests/s and p99 on both
# sides and their ratio, every error they saw, and the other user's sign-ins.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/servico/comum.sh
SEGUNDOS=${CARGA_SEGUNDOS:-60}
TMP=$(mktemp -d)
LENTO=""
trap '[ -n "$LENTO" ] && kill "$LENTO" 2>/dev/null; parar; rm -rf "$TMP"' EXIT
CUSTO_SENHA=interativo iniciar "$TMP/dados"
post auth.register '{"nome":"Legítimo","email":"legitimo@lavrinox.local","senha":"senha-legitima","organizacaoNome":"Outra"}' >/dev/null
registrar
semearTalhoes 200

# entrarLegitimo N INTERVALO: N sign-ins of another user, one every INTERVALO s, from another loopback
# address than the attackers' (as a user elsewhere would be); prints "status:segundos" each.
entrarLegitimo() {
  local i
  for i in $(seq "$1"); do
    sleep "$2"
    curl -s -o /dev/null -m 30 --interface 127.0.0.2 -w '%{http_code}:%{time_total}s ' -X POST "$URL/trpc/auth.login" -H 'content-type: application/json' \
      --data-binary '{"email":"legitimo@lavrinox.local","senha":"senha-legitima"}' || true
  done
}

cat >"$TMP/errado.lua" <<'LUA'
local n = 0
math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
request = function()
  n = n + 1
  -- Half for the bench user (locked after a few), half for addresses nobody has.
  local email = (math.random(2) == 1) and "bench@lavrinox.local" or ("ninguem" .. math.random(1e9) .. "@x.local")
  return wrk.format("POST", "/trpc/auth.login", {["content-type"] = "application/json"},
    '{"email":"' .. email .. '","senha":"errada-' .. n .. '"}')
end
LUA

# The two sides alternate in RODADAS rounds of SEGUNDOS/RODADAS each (the machine's other load drifts);
# the figures are the medians over the rounds.
RODADAS=${CARGA_RODADAS:-3}
PARTE=$((SEGUNDOS / RODADAS))
echo "$RODADAS rodadas de $PARTE s por lado, 64 clientes normais (wrk -t$FIOS_WRK) chamando fields.list com 200 talhões"
: >"$TMP/sozinhos"
: >"$TMP/com"
: >"$TMP/legitimo"
for r in $(seq "$RODADAS"); do
  read -r so p99so eso sso < <(DURACAO=${PARTE}s medir 64 "$URL/trpc/fields.list" -H "authorization: Bearer $TOKEN")
  echo "$so $p99so $eso $sso" >>"$TMP/sozinhos"
  python3 bench/servico/lento.py "$URL" 500 "$((PARTE + 2))" >>"$TMP/lentos" &
  LENTO=$!
  wrk -t2 -c100 -d"$((PARTE + 2))s" -s "$TMP/errado.lua" "$URL/trpc/auth.login" >>"$TMP/errados" 2>&1 &
  ERRADOS=$!
  sleep 2
  entrarLegitimo 2 "$((PARTE / 3))" >>"$TMP/legitimo" &
  LEGITIMO=$!
  read -r com p99com ecom scom < <(DURACAO=${PARTE}s medir 64 "$URL/trpc/fields.list" -H "authorization: Bearer $TOKEN")
  echo "$com $p99com $ecom $scom" >>"$TMP/com"
  wait "$LEGITIMO" "$ERRADOS" "$LENTO" || true
  LENTO=""
  printf '  rodada %d: sozinhos %s req/s (p99 %s ms), com carga %s req/s (p99 %s ms) = %s   carga da máquina %s\n' \
    "$r" "$so" "$p99so" "$com" "$p99com" "$(razao "$com" "$so")" "$(cut -d' ' -f1-3 /proc/loadavg)"
done
# mediana COLUNA ARQUIVO; soma COLUNA ARQUIVO
mediana() { sort -g -k"$1,$1" "$2" | awk -v c="$1" '{v[NR]=$c} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
soma() { awk -v c="$1" '{t+=$c} END {print t+0}' "$2"; }
linha "normais sozinhos (mediana)" "$(mediana 1 "$TMP/sozinhos")" "$(mediana 2 "$TMP/sozinhos")" "$(soma 3 "$TMP/sozinhos")" "$(soma 4 "$TMP/sozinhos")"
linha "com lentos e logins errados" "$(mediana 1 "$TMP/com")" "$(mediana 2 "$TMP/com")" "$(soma 3 "$TMP/com")" "$(soma 4 "$TMP/com")"
echo "  vazão com carga / sozinhos = $(razao "$(mediana 1 "$TMP/com")" "$(mediana 1 "$TMP/sozinhos")")   (meta: >= 80 %, p99 < 50 ms, zero erros)"
echo "  conexões lentas abertas: $(awk '{t+=$1} END {print t}' "$TMP/lentos")   logins errados respondidos: $(awk '/requests in/ {t+=$1} END {print t}' "$TMP/errados") ($(awk '/Non-2xx/ {t+=$NF} END {print t+0}' "$TMP/errados") recusas)   pico de memória $(memoria)"
echo "  logins de outro usuário, de outro endereço, durante a carga (status:tempo): $(cat "$TMP/legitimo")"
echo "os dois lados: os mesmos 64 clientes, mesmo serviço e mesma carga de dados, alternados; o segundo com 500 conexões lentas e 100 clientes de login errado (Argon2id interativo) ao mesmo tempo"
