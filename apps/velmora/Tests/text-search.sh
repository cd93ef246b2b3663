#!/bin/sh
# End-to-end check of "velmora text search|replace" on a copy of a fixture:
# hits, whole words, replace all with keep-capitalisation and blank trimming,
# the source file left untouched, and the one-line errors of bad patterns.
# Arguments: the velmora program, a scratch folder, the fixture.
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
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

# A UTF-8 file is searched as bytes, with CR LF line ends too (replace
# decodes that one first); the same text in UTF-16 is always decoded. All
# must print the same hits and write the same result.
printf 'Cat at the start, caf\303\251 cat  \360\237\230\200cat \303\251cat CAT,\nna\303\257ve cat\314\201 cat\n\302\240cat  cat\n' >"$scratch/lf.txt"
sed 's/$/\r/' "$scratch/lf.txt" >"$scratch/crlf.txt"
iconv -f UTF-8 -t UTF-16 "$scratch/lf.txt" >"$scratch/utf16.txt" || fail "iconv"
emoji=$(printf '\360\237\230\200')
for args in "cat" "cat --words" "CAT --case" "cat --words --json" "café --case" "${emoji}cat"; do
    set -f
    # shellcheck disable=SC2086
    a=$(V text search "$scratch/lf.txt" $args) || fail "search $args"
    [ -n "$a" ] || fail "search $args found nothing"
    for variant in crlf utf16; do
        # shellcheck disable=SC2086
        b=$(V text search "$scratch/$variant.txt" $args) || fail "search $args, $variant"
        [ "$a" = "$b" ] || fail "search $args, $variant: $a / $b"
    done
    for with in dog ""; do
        for variant in lf crlf utf16; do
            # shellcheck disable=SC2086
            V text replace "$scratch/$variant.txt" $args "$with" -o "$scratch/$variant.out" 2>/dev/null ||
                fail "replace $args $with, $variant"
        done
        for variant in crlf utf16; do
            cmp -s "$scratch/lf.out" "$scratch/$variant.out" ||
                fail "replace $args $with, $variant: $(cat "$scratch/lf.out") / $(cat "$scratch/$variant.out")"
        done
    done
    set +f
done
# Replace of a UTF-8 file writes the bytes between its hits as they are and
# decodes only around a deletion; the same text in UTF-16 is decoded whole.
# Both must write the same: blanks a deletion trims (at the start, between
# hits, at the end without a final line feed), each hit's case given to
# replacements whose case forms differ in length, marks and pairs.
printf 'cat  cat  x  cat\n cat\ncat cat cat\n\n  cat  \nCat. CAT! cAt\ncaT' >"$scratch/edge1.txt"
printf 'Cat Stra\303\237e cat\314\201 \360\237\230\200Cat ISTANBUL istanbul Istanbul \304\260stanbul na\303\257ve CAT' >"$scratch/edge2.txt"
for edge in edge1 edge2; do
    iconv -f UTF-8 -t UTF-16 "$scratch/$edge.txt" >"$scratch/$edge-16.txt" || fail "iconv"
    for args in "cat|" "cat|dog" "cat|ΐ" "cat|ß" "cat|i" "cat|ǆ" "cat|dog|--case" "cat||--words" "istanbul|ıi" "a|" "c|  "; do
        set -f
        IFS='|' read -r pattern with flag <<EOF2
$args
EOF2
        for variant in "$edge" "$edge-16"; do
            # shellcheck disable=SC2086
            V text replace "$scratch/$variant.txt" "$pattern" "$with" $flag -o "$scratch/$variant.out" 2>"$scratch/$variant.count" ||
                fail "replace $args, $variant"
        done
        cmp -s "$scratch/$edge.out" "$scratch/$edge-16.out" ||
            fail "replace $args in $edge: $(cat "$scratch/$edge.out") / $(cat "$scratch/$edge-16.out")"
        cmp -s "$scratch/$edge.count" "$scratch/$edge-16.count" || fail "replace $args in $edge: counts differ"
        set +f
    done
done
# The result written over the searched file itself.
cp "$scratch/lf.txt" "$scratch/self.txt"
V text replace "$scratch/lf.txt" cat dog -o "$scratch/lf.out" 2>/dev/null || fail "replace into a new file"
V text replace "$scratch/self.txt" cat dog -o "$scratch/self.txt" 2>/dev/null || fail "replace over its own file"
cmp -s "$scratch/lf.out" "$scratch/self.txt" || fail "replace over its own file: $(cat "$scratch/self.txt")"

out=$(V text search "$file" 'grep:ab(' 2>&1) && fail "an invalid pattern succeeded"
[ "$out" = "velmora: invalid pattern at offset 8" ] || fail "invalid pattern message: $out"
printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!\n' >"$scratch/slow.txt"
out=$(V text replace "$scratch/slow.txt" 'grep:(a+)+$' x 2>&1) && fail "a catastrophic pattern succeeded"
[ "$out" = "velmora: pattern too slow" ] || fail "slow pattern message: $out"
# A result past the file limit is refused before any of it is made (1 MB of
# "a", each a replaced by 100 KB: 100 GB), with one line and nothing written,
# also when the bytes are decoded first (UTF-16).
head -c 1048576 /dev/zero | tr '\0' a >"$scratch/many.txt"
iconv -f UTF-8 -t UTF-16 "$scratch/many.txt" >"$scratch/many16.txt" || fail "iconv"
long=$(head -c 102400 /dev/zero | tr '\0' b)
for many in many many16; do
    out=$(V text replace "$scratch/$many.txt" a "$long" -o "$scratch/$many.out" 2>&1) && fail "a runaway replace succeeded ($many)"
    [ "$out" = "velmora: the result would be 102400 MB, larger than the limit of 64 MB" ] || fail "runaway replace message ($many): $out"
    [ ! -e "$scratch/$many.out" ] || fail "a refused replace wrote its output ($many)"
done
# An expression that may match nothing, for whole words, over a character
# outside the first plane: it ends, with the hits of the plain search.
printf '\360\237\230\200a\n' >"$scratch/plane.txt"
out=$(timeout 20 "$velmora" --home "$scratch/home" text search "$scratch/plane.txt" 'grep:[a-z]*' --words --json) ||
    fail "an empty-matching expression for whole words did not end"
[ "$out" = "$(V text search "$scratch/plane.txt" 'grep:[a-z]*' --json)" ] || fail "empty hits for whole words: $out"
out=$(V text search "$scratch/missing.txt" cat 2>&1) && fail "a missing file succeeded"
printf '%s\n' "$out" | grep -q "^velmora: cannot read" || fail "missing file message: $out"
echo "text search session passed"
