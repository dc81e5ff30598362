#!/usr/bin/env bash
# Takes every picture of the user's guide from the real editor under Xvfb and writes them to OUTDIR
# (default: docs/images). Usage: docs/screenshots.sh [OUTDIR] [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/images}"
build="${2:-$root/build-release}"
shots="$build/docs/guide_screenshots"
if [ ! -x "$shots" ] || [ ! -x "$build/tools/agendarium" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPLENARA_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target guide_screenshots agendarium
fi
# The exported website, in the browser.
"$root/docs/site-screenshots.sh" "$out" "$build/tools/agendarium"
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run not found (Debian package xvfb): cannot take the pictures." >&2
    exit 77
fi
# A fixed screen, so the window, its fonts and its style are those of a plain X desktop on every run.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" env -u QT_QPA_PLATFORM QT_SCALE_FACTOR=1 \
    "$shots" "$out"
