#!/usr/bin/env bash
# The long fuzz run: the service's fuzz target under AddressSanitizer and UBSan
# for FUZZ_SEGUNDOS (default 1800 s) over the seeds.
set -euo pipefail
cd "$(dirname "$0")/../.."
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAVRINOX_HOST=OFF -DLAVRINOX_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "${JOBS:-3}" --target lavrinox-servico-fuzz >/dev/null
./servico/testes/fuzz/executar.sh build-fuzz/bin/lavrinox-servico-fuzz "${FUZZ_SEGUNDOS:-1800}"
