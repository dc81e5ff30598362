#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPLENARA_SANITIZE=ON -DPLENARA_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")

# The libFuzzer targets need clang; build them (not run) so that they cannot rot unnoticed.
scripts/install-deps.sh fuzz
fuzz=build-fuzz
CXX=clang++ cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DPLENARA_FUZZ=ON -DBUILD_TESTING=OFF \
    -DPLENARA_BUILD_EDITOR=OFF -DPLENARA_BUILD_BENCH=OFF >/dev/null
cmake --build "$fuzz" -j"$(nproc)" --target $(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
