#!/usr/bin/env bash
# Load for CARGA_SEGUNDOS (60 s): 64 normal clients calling fields.list over
# 200 fields, first alone, then with 500 slow connections (a header every 2 s,
# never finishing) and 100 clients sending wrong sign-ins (unknown and known
# e-mails, real password cost) at the same time. Figures: the normal clients'
# requests/s and p99 in both runs and their ratio, and every error they saw.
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

echo "$SEGUNDOS s por medida, 64 clientes normais (wrk -t$FIOS_WRK) chamando fields.list com 200 talhões"
read -r so p99so eso sso < <(DURACAO=${SEGUNDOS}s medir 64 "$URL/trpc/fields.list" -H "authorization: Bearer $TOKEN")
linha "normais sozinhos" "$so" "$p99so" "$eso" "$sso"

python3 bench/servico/lento.py "$URL" 500 "$SEGUNDOS" >"$TMP/lentos" &
LENTO=$!
wrk -t2 -c100 -d"$((SEGUNDOS + 2))s" -s "$TMP/errado.lua" "$URL/trpc/auth.login" >"$TMP/errados" 2>&1 &
ERRADOS=$!
sleep 2
entrarLegitimo 5 "$((SEGUNDOS / 6))" >"$TMP/legitimo" &
LEGITIMO=$!
read -r com p99com ecom scom < <(DURACAO=${SEGUNDOS}s medir 64 "$URL/trpc/fields.list" -H "authorization: Bearer $TOKEN")
wait "$LEGITIMO" || true
wait "$ERRADOS" || true
wait "$LENTO" || true
LENTO=""
linha "normais com lentos e logins errados" "$com" "$p99com" "$ecom" "$scom"
echo "  vazão com carga / sozinhos = $(razao "$com" "$so")   (meta: >= 80 %, p99 < 50 ms, zero erros)"
echo "  conexões lentas abertas: $(cat "$TMP/lentos")   logins errados respondidos: $(awk '/requests in/ {print $1}' "$TMP/errados") ($(awk '/Non-2xx/ {print $NF}' "$TMP/errados") recusas)   pico de memória $(memoria)"
echo "  logins de outro usuário, de outro endereço, durante a carga (status:tempo): $(cat "$TMP/legitimo")"
echo "os dois lados: os mesmos 64 clientes, mesmo serviço e mesma carga de dados; o segundo com 500 conexões lentas e 100 clientes de login errado (Argon2id interativo) ao mesmo tempo"
