#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building, testing and running the editor.
# Usage: scripts/install-deps.sh [run|test|fuzz]
set -euo pipefail
mode="${1:-test}"

# Build and test: compiler, CMake, Qt 6 Widgets (with its platform plugins, offscreen among them), QuaZip.
# util-linux brings unshare and mount for the full-disk save test; zip and unzip check deployed archives in the
# tests and stand beside deployment in its benchmark. tzdata holds the time zones the schedule exports convert to.
# libstemmer-dev (Snowball) stems the words of titles and abstracts for the programme builder's topics.
pkgs=(cmake make g++ pkg-config qt6-base-dev qt6-qpa-plugins libquazip1-qt6-dev zlib1g-dev libgl-dev util-linux tzdata
    libstemmer-dev)
# The export tests check the files against the published schemas and read the calendar back, with a calendar
# library and a calendar program (khal).
if [ "$mode" = "test" ]; then
    pkgs+=(zip unzip libxml2-utils python3 python3-jsonschema python3-icalendar khal)
    # Node.js runs ajv with ajv-formats (tests/node, from the npm registry), which also checks the formats
    # ("uri", "date-time") that python3-jsonschema lets pass. Debian's packages unless a Node.js with npm is
    # already there (another distribution's nodejs brings its own npm and conflicts with Debian's).
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        pkgs+=(nodejs npm)
    fi
    # The install test validates the desktop entry and the AppStream metainfo.
    pkgs+=(desktop-file-utils appstream)
    # poppler-utils (pdftotext, pdfinfo) reads the printed programme back.
    pkgs+=(poppler-utils)
    # The user's guide's pictures are taken from the real window on a virtual X display.
    pkgs+=(xvfb xauth)
    # The merge and diff drivers are proven by a real git merge; the mail scripts run under dash and bash.
    pkgs+=(git dash bash)
    # The exported website: tidy validates its pages, chromium opens them (driven from Node.js, see tests/web).
    pkgs+=(tidy chromium)
    # Node.js and npm unless some are there already (a Node.js from elsewhere brings its own npm, which Debian's
    # npm package would conflict with).
    command -v node >/dev/null || pkgs+=(nodejs)
    command -v npm >/dev/null || pkgs+=(npm)
fi
if [ "$mode" = "fuzz" ]; then
    pkgs+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${pkgs[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -ne 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]}" >&2
        echo "Run as root, or install them with: sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm packages of the tests, exactly as locked; again only when the lock file changed since the last install.
if [ "$mode" = "test" ]; then
    node_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/node"
    if ! cmp -s "$node_dir/package-lock.json" "$node_dir/node_modules/.installed-lock.json"; then
        (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$node_dir/package-lock.json" "$node_dir/node_modules/.installed-lock.json"
    fi
fi
