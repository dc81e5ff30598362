#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks that every file is in place and that the desktop entry and
# the AppStream metainfo validate without a single message.
# Usage: check-install.sh BUILD_DIR APP_ID
set -uo pipefail
build="$1"
id="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

for f in bin/agendarium-editor bin/agendarium \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/48x48/apps/$id.png" \
    "share/icons/hicolor/256x256/apps/$id.png" share/man/man1/agendarium.1 share/man/man1/agendarium-editor.1; do
    [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for p in bin/agendarium-editor bin/agendarium; do
    [ -x "$prefix/$p" ] || fail "not executable: $p"
done
for size in 48 256; do
    head -c 24 "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | od -An -tu1 -w24 | tr -s ' ' |
        grep -q "^ 137 80 78 71 13 10 26 10 0 0 0 13 73 72 68 82\( 0 0 $((size / 256)) $((size % 256))\)\{2\}$" ||
        fail "the ${size}x${size} icon is not a $size by $size PNG"
done

# The manual page of the tool carries every command its --help lists.
"$prefix/bin/agendarium" --help | sed -n 's/^  agendarium \([a-z-]*\).*/\1/p' >"$prefix/commands"
[ -s "$prefix/commands" ] || fail "agendarium --help lists no command"
while read -r cmd; do
    grep -q "^\.B agendarium ${cmd//-/\\\\-}\b" "$prefix/share/man/man1/agendarium.1" ||
        fail "agendarium.1 lacks the command $cmd"
done <"$prefix/commands"

out="$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1)"
rc=$?
echo "desktop-file-validate: exit $rc${out:+, said:}"
[ -n "$out" ] && echo "$out"
{ [ $rc -eq 0 ] && [ -z "$out" ]; } || fail "desktop-file-validate is not clean"

out="$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1)"
rc=$?
echo "appstreamcli validate --no-net: exit $rc, said:"
echo "$out"
{ [ $rc -eq 0 ] && [ "$out" = "✔ Validation was successful." ]; } || fail "appstreamcli validate is not clean"

# The desktop entry names the installed program and icon.
grep -qx "Exec=agendarium-editor %f" "$prefix/share/applications/$id.desktop" || fail "Exec does not start the editor"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "Icon is not $id"

[ $failed -eq 0 ] && echo "installed and validated: $id"
exit $failed
