#!/bin/sh
# A second app run on a home that one run holds fails at once with one line;
# the first run is not disturbed. Commands that read the store or Documents
# outside a run wait for it.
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

# Reading the store or a file outside a run waits until the run has ended.
printf 'kept\n' >"$home/Documents/note.txt"
for command in "pages" "storage cat note.txt"; do
    printf 'wait 3\n' | VELMORA_LOG=0 "$velmora" --home "$home" run - >/dev/null 2>&1 &
    first=$!
    sleep 1
    started=$(date +%s%N)
    # shellcheck disable=SC2086
    VELMORA_LOG=0 "$velmora" --home "$home" $command >/dev/null || { echo "FAILED: $command failed"; exit 1; }
    # The run waits 3 s of its steps: a command that waited for it took well over a second.
    waited=$(( ($(date +%s%N) - started) / 1000000 ))
    [ $waited -ge 1500 ] || { echo "FAILED: $command did not wait for the run (${waited} ms)"; exit 1; }
    wait $first || { echo "FAILED: the run beside $command failed"; exit 1; }
done
echo "waited"
