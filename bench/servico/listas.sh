#!/usr/bin/env bash
# Lists against rows: analyses.listAll, fields.list and zones.list with
# 200 / 2,000 / 20,000 fields and analyses (each field with a zone set of about
# 60 KB, each analysis with a 20 KB report), ms per call on one kept-alive
# connection: answered from the shared cache, and rebuilt on every call (cache
# off), next to the HTTP floor on the same connection; then the service's peak
# memory after 64 connections asked analyses.listAll for a while, both ways.
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/servico/comum.sh
TMP=$(mktemp -d)
trap 'parar; rm -rf "$TMP"' EXIT

chamar() { python3 bench/servico/chamar.py "$URL" "$TOKEN" "$@"; }

echo "ms por chamada numa conexão (mediana de 20; inclui HTTP em loopback e a leitura da resposta inteira pelo cliente)"
printf '%-8s %-18s %10s %12s %12s %14s %14s\n' linhas procedimento KB "cache (ms)" "refeita (ms)" "pico 64c cache" "pico 64c sem"
for N in ${TAMANHOS:-200 2000 20000}; do
  D="$TMP/$N"
  iniciar "$D"
  registrar
  parar
  ORG=$(sqlite3 "$D/lavrinox.db" "SELECT id FROM organizacoes LIMIT 1")
  python3 bench/servico/dados.py "$D/lavrinox.db" "$ORG" "$N"
  TALHAO=$(sqlite3 "$D/lavrinox.db" "SELECT id FROM talhoes LIMIT 1")
  ZONAS="zones.list?input=$(python3 -c "import urllib.parse,sys; print(urllib.parse.quote('{\"fieldId\":\"$TALHAO\"}'))")"
  declare -A cache refeita tamanho pico
  for modo in cache refeita; do
    if [ $modo = cache ]; then iniciar "$D"; else iniciar "$D" --cache-respostas 0; fi
    entrar
    while read -r proc mediana _ bytes; do
      if [ $modo = cache ]; then cache[$proc]=$mediana; tamanho[$proc]=$bytes; else refeita[$proc]=$mediana; fi
    done < <(chamar 20 /saude analyses.listAll fields.list "$ZONAS")
    DURACAO=5s medir 64 "$URL/trpc/analyses.listAll" -H "authorization: Bearer $TOKEN" >/dev/null
    pico[$modo]=$(memoria)
    parar
  done
  for proc in /saude analyses.listAll fields.list "$ZONAS"; do
    nome=${proc%%\?*}
    printf '%-8s %-18s %10s %12s %12s %14s %14s\n' "$N" "$nome" "$(( ${tamanho[$proc]} / 1024 ))" "${cache[$proc]}" "${refeita[$proc]}" \
      "$([ "$nome" = analyses.listAll ] && echo "${pico[cache]}")" "$([ "$nome" = analyses.listAll ] && echo "${pico[refeita]}")"
  done
  unset cache refeita tamanho pico
  rm -rf "$D"
done
echo "meta: analyses.listAll e fields.list com 20.000 linhas < 30 ms numa conexão; memória limitada com 64 conexões"
