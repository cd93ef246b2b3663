#!/bin/sh
# End-to-end check of "velmora text search|replace" on a copy of a fixture:
# hits, whole words, replace all with keep-capitalisation and blank trimming,
# the source file left untouched, and the one-line errors of bad patterns.
# Arguments: the velmora program, a scratch folder, the fixture.
set -u
velmora=$1
scratch=$2
fixture=$3
rm -rf "$scratch"
mkdir -p "$scratch"
file=$scratch/cats.txt
cp "$fixture" "$file"
V() { "$velmora" --home "$scratch/home" "$@"; }
fail() { echo "FAILED: $*"; exit 1; }

out=$(V text search "$file" cat) || fail "search"
[ "$(printf '%s\n' "$out" | wc -l)" = 5 ] || fail "search: five hits expected, got: $out"
printf '%s\n' "$out" | head -1 | grep -q "^4	3	cat$" || fail "search: first hit line: $out"
out=$(V text search "$file" cat --words --json) || fail "search --words"
[ "$out" = '[{"location":4,"length":3,"text":"cat"},{"location":15,"length":3,"text":"Cat"},{"location":26,"length":3,"text":"cat"},{"location":48,"length":3,"text":"CAT"}]' ] ||
    fail "search --words --json: $out"
out=$(V text search "$file" nothing-here) || fail "search without hits"
[ -z "$out" ] || fail "search without hits printed: $out"

V text replace "$file" cat dog --words -o "$scratch/out.txt" 2>"$scratch/count" || fail "replace"
[ "$(cat "$scratch/count")" = 4 ] || fail "replace count: $(cat "$scratch/count")"
printf 'The dog sat.\nA Dog and a  dog  ran.\nconcatenate DOG\n' | cmp -s - "$scratch/out.txt" || fail "replace output: $(cat "$scratch/out.txt")"
cmp -s "$fixture" "$file" || fail "replace changed its input file"
out=$(V text replace "$file" 'grep:\s*cat\b' '' --json 2>&1 >/dev/null) || fail "replace with an empty replacement"
[ "$out" = '{"replaced":4}' ] || fail "replace --json: $out"
out=$(V text replace "$file" 'grep:c.t' '$1x' 2>/dev/null) || fail "replace with a dollar"
printf '%s\n' "$out" | head -1 | grep -q '^The \$1x sat\.$' || fail "a dollar in the replacement is literal: $out"

out=$(V text search "$file" 'grep:ab(' 2>&1) && fail "an invalid pattern succeeded"
[ "$out" = "velmora: invalid pattern at offset 8" ] || fail "invalid pattern message: $out"
printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!\n' >"$scratch/slow.txt"
out=$(V text replace "$scratch/slow.txt" 'grep:(a+)+$' x 2>&1) && fail "a catastrophic pattern succeeded"
[ "$out" = "velmora: pattern too slow" ] || fail "slow pattern message: $out"
out=$(V text search "$scratch/missing.txt" cat 2>&1) && fail "a missing file succeeded"
printf '%s\n' "$out" | grep -q "^velmora: cannot read" || fail "missing file message: $out"
echo "text search session passed"
