#!/bin/sh
# Save As of a new untitled page binds the page to the written file: later
# edits reach the file, sync finds it unchanged and close --save closes it
# as a storage file. Then close --save of another untitled page whose name
# is taken picks the next free name and leaves the older file alone.
# usage: saveas-binds.sh VELMORA HOME
set -u
velmora=$1
home=$2
rm -rf "$home" "$home".*
V() { VELMORA_LOG=0 "$velmora" --home "$home" "$@"; }
fail() { echo "FAILED: $*"; exit 1; }

V launch >/dev/null || fail "first launch"
printf 'first words\n' >"$home.source"
V storage put "$home.source" note.txt || fail "put"
V open note.txt --mode copy >/dev/null || fail "open an untitled copy"
out=$(V saveas 1 bound) || fail "saveas: $out"
[ "$out" = "1 -> local:/bound.txt" ] || fail "saveas printed: $out"
V pages | grep -q "^1	.*	DXStorageTypeLocal	bound.txt	clean	" || fail "not bound: $(V pages)"

printf 'caret end\ntype  and more\nwait 3\n' | V run - >/dev/null || fail "edit"
V storage cat bound.txt | grep -q 'and more' || fail "the edit did not reach the file: $(V storage cat bound.txt)"
out=$(V sync) || fail "sync: $out"
[ "$out" = "1: bound.txt unchanged" ] || fail "sync printed: $out"
out=$(V close --save) || fail "close --save: $out"
echo "$out" | grep -q '^closed 1: bound.txt (kept)$' || fail "close --save printed: $out"

# An untitled page whose name a file has already.
V open note.txt --mode copy >/dev/null || fail "open another copy"
name=$(V pages | awk -F'	' '$1 == 1 { print $2 }')
stem=${name%.*}
printf 'older file\n' >"$home.taken"
V storage put "$home.taken" "$stem.txt" || fail "put $stem.txt"
out=$(V close --save) || fail "close --save over a taken name: $out"
echo "$out" | grep -q '^closed 1: .* (deleted)$' || fail "close --save printed: $out"
[ "$(V storage cat "$stem.txt")" = "older file" ] || fail "$stem.txt was replaced"
saved=$(V storage ls | grep -v "^$stem.txt$" | grep -v '/$' | grep -v '^note.txt$' | grep -v '^bound.txt$')
[ -n "$saved" ] || fail "no new file: $(V storage ls)"
V storage cat "$saved" | grep -q 'first words' || fail "$saved holds: $(V storage cat "$saved")"
rm -f "$home.source" "$home.taken"
echo "bound, edited, synced, closed; saved as $saved"
