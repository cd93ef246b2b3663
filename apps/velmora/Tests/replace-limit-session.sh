#!/bin/sh
# `text replace` keeps its result within 64 MB on what it would write, not
# on the replacement as typed: 640 × "A" with every "a" replaced by 50,000 ×
# "ΐ" (U+0390, whose upper case is three characters), the replacement
# taking each hit's case, would write 192,000,000 bytes. It is refused
# before any of it is made, and nothing is written.
# Arguments: the velmora program, a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"
work="$home.work"
rm -rf "$work" && mkdir -p "$work"
yes A | head -n 640 | tr -d '\n' >"$work/capitals.txt"
replacement=$(yes "$(printf '\316\220')" | head -n 50000 | tr -d '\n')

expect 1 '^velmora: the result would be 183 MB, larger than the limit of 64 MB$' V text replace "$work/capitals.txt" a "$replacement" -o "$work/out.txt"
[ ! -e "$work/out.txt" ] || { echo "FAILED: the refused replace wrote $(wc -c <"$work/out.txt") bytes"; exit 1; }
# The case taken is the one measured: a few hits give the upper-case form whole.
printf 'xAx' >"$work/one.txt"
expect 0 '' V text replace "$work/one.txt" a "$(printf '\316\220')" -o "$work/one-out.txt"
[ "$(cat "$work/one-out.txt")" = "$(printf 'x\316\231\314\210\314\201x')" ] || { echo "FAILED: the upper-case form: $(od -c "$work/one-out.txt")"; exit 1; }
rm -rf "$work"
echo "replace limit session passed"
