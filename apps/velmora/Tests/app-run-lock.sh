#!/bin/sh
# A second app run on a home that one run holds fails at once with one line;
# the first run is not disturbed.
velmora=$1
home=$2
printf 'wait 3\n' | VELMORA_LOG=0 "$velmora" --home "$home" run - >/dev/null 2>&1 &
first=$!
sleep 1
out=$(VELMORA_LOG=0 "$velmora" --home "$home" launch 2>&1)
status=$?
wait $first || { echo "FAILED: the first run failed"; exit 1; }
[ $status -ne 0 ] || { echo "FAILED: the second run was not refused"; exit 1; }
[ "$out" = "velmora: another app run is using this home (Library/velmora.lock)" ] || { echo "FAILED: $out"; exit 1; }
echo "refused"
