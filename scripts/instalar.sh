#!/usr/bin/env bash
# Installs every system package and the npm dependencies the project needs.
# Idempotent: packages already present are skipped, npm ci runs only when the
# lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."

PACOTES=(
  build-essential cmake pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev brotli
  googletest libgtest-dev libgmock-dev
  libsodium-dev libdeflate-dev libsqlite3-dev sqlite3 libsqlitecpp-dev nlohmann-json3-dev libsimdjson-dev
  libcpp-httplib-dev libboost-dev libcli11-dev libssl-dev
  clang clang-format-14 libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick
  locales xdg-utils desktop-file-utils
  chromium fonts-dejavu-core fonttools poppler-utils gdal-bin libgdal-dev python3-gdal python3-numpy
  nodejs npm wrk hyperfine strace
)

faltando=()
for p in "${PACOTES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltando+=("$p")
done
# Node and npm may come from outside Debian on some machines.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtrado=()
  for p in "${faltando[@]}"; do [[ $p == nodejs || $p == npm ]] || filtrado+=("$p"); done
  faltando=("${filtrado[@]}")
fi

if ((${#faltando[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "instalando: ${faltando[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${faltando[@]}"
fi

# The window speaks pt-BR whatever the session's language: GTK's and WebKitGTK's
# translations come with their packages, the locale data is generated here.
if ! locale -a 2>/dev/null | grep -qix 'pt_BR\.utf-\?8'; then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  echo "gerando a localidade pt_BR.UTF-8"
  if [[ -f /etc/locale.gen ]]; then $SUDO sed -i 's/^# *\(pt_BR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen; fi
  $SUDO localedef -i pt_BR -c -f UTF-8 -A /usr/share/locale/locale.alias pt_BR.UTF-8
fi

marca=node_modules/.lavrinox-lock
if [[ ! -f $marca ]] || ! cmp -s package-lock.json "$marca"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$marca"
fi

# lavrinox: links (the password-reset message) open the program, for the user installing it.
./scripts/registrar-links.sh
