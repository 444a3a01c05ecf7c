#!/usr/bin/env bash
# Makes the program, for the user who runs this, the handler of lavrinox: links: a desktop
# entry whose MIME type is the scheme, chosen as its default. The password-reset link in a
# message then opens the window (or the one already open).
# Usage: registrar-links.sh [PROGRAM] — by default the repository's start script.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
programa=${1:-$raiz/scripts/executar.sh}
aplicativos=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$aplicativos"

# The entry's Exec quotes the program only when its path needs it.
if [[ $programa =~ [[:space:]\"\'\\\<\>~\|\&\;\$\*\?#\(\)\`] ]]; then
  programa=\"${programa//[\"\`\$\\]/\\\\&}\"
fi
novo=$(mktemp -d)
trap 'rm -rf "$novo"' EXIT
cat >"$novo/lavrinox.desktop" <<FIM
[Desktop Entry]
Type=Application
Version=1.4
Name=Lavrinox
Comment=Mapas de aplicação em taxa variável a partir de laudos de solo
Exec=$programa %u
Terminal=false
Categories=Science;
MimeType=x-scheme-handler/lavrinox;
StartupWMClass=lavrinox
FIM
desktop-file-validate "$novo/lavrinox.desktop"
mv "$novo/lavrinox.desktop" "$aplicativos/lavrinox.desktop"
update-desktop-database "$aplicativos"
xdg-mime default lavrinox.desktop x-scheme-handler/lavrinox
