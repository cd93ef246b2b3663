#!/bin/sh
# Closing a page while its text is being edited: the close saves the typed
# text first (the waiting alert, then the page goes) and shows no save-error
# alert for a save nobody tried; on a phone and on a tablet, by the toolbar's
# Close Page and by "close". When another program changed the file
# meanwhile, the close asks "File changed elsewhere" and the other version
# stays. When the file's folder is read-only (a read-only mount, needs
# root), ending the editing says the save failed and the page stays dirty;
# closing then shows the save-error alert, after the save was tried.
# usage: save-fail-closing.sh VELMORA HOME
set -u
velmora=$1
home=$2
. "$(dirname "$0")/missing-texts.sh"
fail() { echo "FAILED: $*"; missingTextsCheck 1; }
cleanup() {
    status=$?
    umount "$home/Documents/locked" 2>/dev/null
    rm -rf "$home" "$home".*
    missingTextsCheck $status
}
umount "$home/Documents/locked" 2>/dev/null
rm -rf "$home" "$home".*
trap cleanup EXIT
V() { VELMORA_LOG=0 "$velmora" --home "$home" "$@"; }

V launch >/dev/null || fail "first launch"
# device how: one close while editing; the file must hold the typed text.
for case in "phone|tap Close Page" "phone|close" "tablet|close"; do
    device=${case%%|*}
    how=${case#*|}
    printf 'doc text\n' >"$home.source"
    V storage put "$home.source" dc.txt || fail "put"
    out=$(printf "open dc.txt\ntap Edit\ncaret end\ntype  CHANGED\n$how\nwait 1\nscreen\n" | V run --device "$device" - 2>&1) ||
        fail "$case: run: $out"
    echo "$out" | grep -q '^alert: Document error' && fail "$case: a save error nobody met: $(echo "$out" | grep '^alert')"
    V pages | grep -q '	dc.txt	' && fail "$case: the page stayed: $(V pages)"
    V storage cat dc.txt | grep -q 'CHANGED' || fail "$case: the file lacks the typed text: $(V storage cat dc.txt)"
    V storage rm dc.txt >/dev/null || fail "rm"
done

# Another program saves the file while the page is edited.
printf 'first version\n' >"$home/Documents/other.txt"
cat >"$home.steps" <<EOF
open other.txt
tap Edit
caret end
type  and mine
touch $home.editing
wait-for-file $home.written 60
close
wait 2
screen
EOF
(
    until [ -e "$home.editing" ]; do sleep 0.1; done
    printf 'their version\n' >"$home/Documents/other.txt.saving" && mv "$home/Documents/other.txt.saving" "$home/Documents/other.txt"
    touch "$home.written"
) &
writer=$!
out=$(V run "$home.steps" 2>&1) || fail "changed elsewhere: run: $out"
wait $writer
echo "$out" | grep -q '^alert: File changed elsewhere' || fail "changed elsewhere: no question: $(echo "$out" | grep '^alert')"
echo "$out" | grep -q '^alert: Document error' && fail "changed elsewhere: the generic save error came"
[ "$(cat "$home/Documents/other.txt")" = "their version" ] || fail "the other version was overwritten: $(cat "$home/Documents/other.txt")"

# A file in a read-only folder.
if mkdir -p "$home/Documents/locked" && mount -t tmpfs -o size=1m tmpfs "$home/Documents/locked" 2>/dev/null; then
    printf 'locked text\n' >"$home/Documents/locked/ro.txt"
    mount -o remount,ro "$home/Documents/locked" || fail "remount read-only"
    out=$(printf 'open locked/ro.txt\ntap Edit\ncaret end\ntype  more\nbar tap close\nwait 2\nscreen\n' | V run - 2>&1) ||
        fail "read-only: run: $out"
    echo "$out" | grep -q '^alert: Document error: The changes could not be saved to On My Device (.*)\. They stay on this page' ||
        fail "read-only: no alert: $(echo "$out" | grep '^alert')"
    V pages | grep -q '	ro.txt	.*	dirty	' || fail "read-only: the page is not dirty: $(V pages)"
    out=$(V close 2>&1)
    [ $? -eq 2 ] || fail "read-only: close did not ask: $out"
    echo "$out" | grep -q '^velmora: alert: Document error: The changes could not be saved to On My Device\. Try again' ||
        fail "read-only: close: $out"
    [ "$(cat "$home/Documents/locked/ro.txt")" = "locked text" ] || fail "the read-only file changed"
else
    echo "read-only folder: skipped (mounting needs root)"
fi
echo "closing while editing: saved first, asked only after a failure"
