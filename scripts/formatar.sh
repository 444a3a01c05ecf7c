#!/usr/bin/env bash
# Formats the tree's C++ files with the root .clang-format; with --verificar it only
# lists the files it would change and fails when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
# One major version: another one lays out some constructs differently.
formatador=clang-format-14
mapfile -t arquivos < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.cc')
if [[ ${1:-} == --verificar ]]; then
  "$formatador" --dry-run --Werror "${arquivos[@]}"
else
  "$formatador" -i "${arquivos[@]}"
fi
