#!/bin/sh
# A second app run on a home that one run holds fails at once with one line;
# the first run is not disturbed. Commands that read the store or Documents
# outside a run wait for it.
# No step here guesses how long a start takes: the first run reads its steps
# from a pipe the script keeps open, so it holds the home until the script
# lets it go, and the kernel's lock table (/proc/locks) shows when the run
# holds the lock and when a command is blocked waiting for it.
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
home=$2
lockfile=$home/Library/velmora.lock
fifo=$home.steps
rm -f "$fifo"
mkfifo "$fifo" || { echo "FAILED: no pipe $fifo"; exit 1; }
trap 'missingTextsStatus=$?; rm -f "$fifo"; missingTextsCheck $missingTextsStatus' EXIT

# lockTable ARROW PID: the lock file's line of PID in the lock table, held
# (ARROW empty) or waited for (ARROW "-> ").
lockTable() {
    [ -e "$lockfile" ] || return 1
    inode=$(stat -c %i "$lockfile") || return 1
    grep -Eq "^[0-9]+: $1FLOCK +ADVISORY +WRITE +$2 [0-9a-f]+:[0-9a-f]+:$inode " /proc/locks
}

# untilLocked ARROW PID WHAT: waits until the lock table shows it; fails when PID ended first (or after 5 minutes).
untilLocked() {
    tries=0
    until lockTable "$1" "$2"; do
        kill -0 "$2" 2>/dev/null || { echo "FAILED: $3"; exit 1; }
        tries=$((tries + 1))
        [ $tries -lt 3000 ] || { echo "FAILED: $3 (no lock after 5 minutes)"; exit 1; }
        sleep 0.1
    done
}

# startHoldingRun: a run that holds the home until releaseRun; its pid in $first.
# Commands started meanwhile close descriptor 3: one that kept the pipe open
# would keep the run from its end.
startHoldingRun() {
    VELMORA_LOG=0 "$velmora" --home "$home" run - <"$fifo" >/dev/null 2>&1 &
    first=$!
    exec 3>"$fifo"
    untilLocked "" $first "the first run ended before it held the home"
}

# releaseRun: the held run gets its one step and ends; it must end well.
releaseRun() {
    printf 'wait 0\n' >&3
    exec 3>&-
    wait $first || { echo "FAILED: the first run failed"; exit 1; }
}

startHoldingRun
out=$(VELMORA_LOG=0 "$velmora" --home "$home" launch 2>&1 3>&-)
status=$?
releaseRun
[ $status -ne 0 ] || { echo "FAILED: the second run was not refused"; exit 1; }
[ "$out" = "velmora: another app run is using this home (Library/velmora.lock)" ] || { echo "FAILED: $out"; exit 1; }
echo "refused"

# Reading the store or a file outside a run waits until the run has ended.
printf 'kept\n' >"$home/Documents/note.txt"
for command in "pages" "storage cat note.txt"; do
    startHoldingRun
    # shellcheck disable=SC2086
    VELMORA_LOG=0 "$velmora" --home "$home" $command >"$home.out" 2>&1 3>&- &
    reader=$!
    untilLocked "-> " $reader "$command did not wait for the run: $(cat "$home.out")"
    releaseRun
    wait $reader || { echo "FAILED: $command failed: $(cat "$home.out")"; exit 1; }
done
grep -qx kept "$home.out" || { echo "FAILED: storage cat printed $(cat "$home.out")"; exit 1; }
rm -f "$home.out"
echo "waited"
