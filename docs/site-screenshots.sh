#!/usr/bin/env bash
# Takes the guide's pictures of the exported website: the demo conference exported with the tool, a day page shown
# by headless chromium at 1280 and at 390 pixels. Usage: docs/site-screenshots.sh OUTDIR AGENDARIUM
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$1" tool="$2"
chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
if [ -z "$chromium" ]; then
    echo "chromium not found: cannot take the pictures of the website." >&2
    exit 77
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/db"
"$tool" demo "$tmp/db/demo.db" >/dev/null
for plan in $(grep -o '"[A-Za-z0-9]*\.jpg"' "$tmp/db/demo.db" | tr -d '"' | sort -u); do
    cp "$root/tests/fixtures/web/floor0.png" "$tmp/db/$plan"
done
"$tool" export "$tmp/db/demo.db" "$tmp/site" --format html >/dev/null 2>&1
day="$(cd "$tmp/site" && ls day-*.html | head -1)"
flags=(--headless --disable-gpu --hide-scrollbars --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$tmp/profile")
# Chromium refuses to start as root with its sandbox.
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
"$chromium" "${flags[@]}" --window-size=1280,760 --screenshot="$out/website.png" "file://$tmp/site/$day" \
    >/dev/null 2>&1
"$chromium" "${flags[@]}" --window-size=390,760 --screenshot="$out/website-phone.png" "file://$tmp/site/$day" \
    >/dev/null 2>&1
[ -s "$out/website.png" ] && [ -s "$out/website-phone.png" ]
