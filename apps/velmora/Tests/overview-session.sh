#!/bin/sh
# The page overview end to end: the grid as listed, a drag that moves a page
# (and the refused start page), Compare of two editable pages opening the
# change page, equal copies, and compare --files on texts, bytes and an
# oversized file.
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
home=$2
rm -rf "$home"
V() { VELMORA_LOG=0 "$velmora" --home "$home" "$@"; }
fail() { echo "FAILED: $*"; exit 1; }

V launch >/dev/null || fail "first launch"
printf 'one *two* three\n' >"$home/a.src"
printf 'one four three\n' >"$home/b.src"
V storage put "$home/a.src" a.txt || fail "put a"
V storage put "$home/b.src" b.txt || fail "put b"
V open a.txt >/dev/null || fail "open a"
V open b.txt >/dev/null || fail "open b"

out=$(V overview) || fail "overview: $out"
echo "$out" | grep -q '^0: page 0, ' || fail "the start page first: $out"
echo "$out" | grep -q '^1: page 1, a.txt (.*), editable$' || fail "a listed: $out"
echo "$out" | grep -q '^2: page 2, b.txt (.*), editable$' || fail "b listed: $out"
V overview --json | grep -q '"editable": true' || fail "overview --json"

out=$(V overview move 2 1) || fail "move: $out"
echo "$out" | grep -q '^1: page 1, b.txt' || fail "b moved first: $out"
err=$(V overview move 0 1 2>&1 >/dev/null)
[ $? -eq 1 ] || fail "moving the start page must exit 1"
[ "$err" = "velmora: overview: the start page cannot move" ] || fail "start page message: $err"

idx() { V overview | sed -n "s/^[0-9]*: page \([0-9]*\), $1 (.*/\1/p" | head -1; }
a=$(idx a.txt)
b=$(idx b.txt)
out=$(V compare "$a" "$b") || fail "compare: $out"
echo "$out" | grep -q '{blue#{-' || fail "change markup: $out"
echo "$out" | grep -q '\\\*two\\\*' || fail "the document's own stars stay escaped: $out"
echo "$out" | grep -q '^page [0-9][0-9]*$' || fail "the change page: $out"
[ "$(V overview | wc -l)" -eq 4 ] || fail "the change page stays open: $(V overview)"
V compare "$(idx a.txt)" "$(idx b.txt)" --json | grep -q '"markup"' || fail "compare --json"
err=$(V compare 0 "$(idx a.txt)" 2>&1 >/dev/null)
[ $? -eq 1 ] || fail "the start page cannot be compared"
out=$(V compare --files a.txt a.txt) || fail "compare equal files: $out"
[ "$out" = "equal" ] || fail "equal files: $out"

out=$(V compare --files a.txt b.txt --changes) || fail "compare --files: $out"
echo "$out" | grep -q '{green#{_four_}#}' || fail "files markup: $out"
printf '\x25\x50\x44\x46\xe2\xe3 first' >"$home/x.src"
printf '\x25\x50\x44\x46\xe2\xe3 other' >"$home/y.src"
V storage put "$home/x.src" x.bin || fail "put x"
V storage put "$home/y.src" y.bin || fail "put y"
out=$(V compare --files x.bin y.bin) || fail "compare bytes: $out"
echo "$out" | grep -q '^different: ' || fail "different bytes are never equal: $out"
V compare --files x.bin y.bin --json | grep -q '"fraction"' || fail "compare bytes --json"
truncate -s 65M "$home/Documents/big.bin" || fail "truncate"
err=$(V compare --files big.bin x.bin 2>&1 >/dev/null)
[ $? -eq 1 ] || fail "an oversized file is refused"
echo "$err" | grep -q 'larger than 64 MiB' || fail "oversized message: $err"
echo "overview listed, moved, compared"
