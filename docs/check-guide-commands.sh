#!/usr/bin/env bash
# The guide and `agendarium --help` name the same commands: every command of the help is in the guide, and every
# command the guide names exists. Usage: check-guide-commands.sh AGENDARIUM
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
help=$("$1" --help | sed -n 's/^  agendarium \([a-z][a-z-]*\).*/\1/p' | sort -u)
guide=$(grep -o 'agendarium [a-z][a-z-]*' "$root/docs/guide.md" | sed 's/^agendarium //' | sort -u)
[ -n "$help" ] || { echo "the help lists no command"; exit 1; }
status=0
for c in $help; do
    grep -qx "$c" <<<"$guide" || { echo "not in the guide: agendarium $c"; status=1; }
done
for c in $guide; do
    grep -qx "$c" <<<"$help" || { echo "not a command: agendarium $c"; status=1; }
done
exit $status
