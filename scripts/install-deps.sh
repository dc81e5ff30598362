#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building, testing and running the editor.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail
mode="${1:-test}"

pkgs=(cmake make g++ pkg-config qt6-base-dev libquazip1-qt6-dev zlib1g-dev libgl-dev
      libbenchmark-dev clang libclang-rt-14-dev util-linux)
if [ "$mode" = "run" ]; then
    pkgs+=(qt6-qpa-plugins)
fi

missing=()
for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run as root, or install them with: sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
