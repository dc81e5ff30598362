#!/usr/bin/env bash
# The exported website checked with real tools: every page of the hostile test conference and of the demo
# conference passes Debian's tidy with no error and no warning, then site.test.mjs drives chromium over them.
# usage: run-site-test.sh AGENDARIUM FIXTURES_DIR WORK_DIR
# Exits 77 (skipped) only outside CI when node, npm, chromium or tidy is missing; CI installs them all.
set -euo pipefail
tool="$1" fixtures="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
for p in node npm tidy; do command -v "$p" >/dev/null || missing+=("$p"); done
chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
[ -n "$chromium" ] || missing+=(chromium)
if [ ${#missing[@]} -gt 0 ]; then
    echo "missing: ${missing[*]} (scripts/install-deps.sh test installs them)"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
fi
export CHROMIUM="$chromium"

rm -rf "$work/db" "$work/demo" "$work/hostile-site" "$work/demo-site" "$work/shots"
mkdir -p "$work/db" "$work/demo"

# The npm packages, as locked, in the build folder; installed again only when the lock changes.
modules="$work/node"
mkdir -p "$modules"
if ! cmp -s "$here/package-lock.json" "$modules/package-lock.json" || [ ! -d "$modules/node_modules" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$modules/"
    (cd "$modules" && npm ci --no-audit --no-fund --loglevel=error)
fi

# The hostile conference beside its floorplan; the demo with a floorplan under each of its image names.
cp "$fixtures/hostile.db" "$fixtures/floor0.png" "$work/db/"
"$tool" export "$work/db/hostile.db" "$work/hostile-site" --format html --tz Europe/Berlin
"$tool" demo "$work/demo/demo.db" >/dev/null
for plan in $(grep -o '"[A-Za-z0-9]*\.jpg"' "$work/demo/demo.db" | tr -d '"' | sort -u); do
    cp "$fixtures/floor0.png" "$work/demo/$plan"
done
"$tool" export "$work/demo/demo.db" "$work/demo-site" --format html --tz Europe/Berlin

status=0
for page in "$work"/hostile-site/*.html "$work"/demo-site/*.html; do
    if ! tidy -q -e "$page" 2>"$work/tidy.txt"; then
        echo "tidy: $page"
        cat "$work/tidy.txt"
        status=1
    fi
done
[ $status -eq 0 ] && echo "tidy: every page is valid"

node "$here/site.test.mjs" "$modules" "$work/hostile-site" "$work/demo-site" "$work/shots" || status=1
exit $status
