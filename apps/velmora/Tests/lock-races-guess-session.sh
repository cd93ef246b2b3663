#!/bin/sh
# Runs that guess at once take turns on the count of wrong PINs: of 40
# `lock verify` runs started together on one home, each with another wrong
# PIN, only the allowed three are judged (two answer "wrong PIN", the third
# starts the lock-out) and every other is refused unseen, locked out. A run
# started with them whose right PIN arrives once they have ended is refused
# as well (its lock screen came up before the lock-out), and so is the right
# PIN given just after them: the count was kept.
# Arguments: the velmora program and a scratch folder.
. "$(dirname "$0")/scratch-config-session.sh"

expectIn 0 '^PIN set$' '4826\n4826\n' V lock set-pin
expect 0 '^security 1$' V lock status

results=$scratch/results
mkdir -p "$results"
# The right PIN's run reads a pipe this script holds open (fd 4) until the others have ended.
fifo=$scratch/right-pin
mkfifo "$fifo" || { echo "FAILED: no pipe $fifo"; exit 1; }
exec 4<>"$fifo"
(V lock verify <"$fifo" >"$results/right.out" 2>&1 4>&-; echo $? >"$results/right.status") &
right=$!
pids=
i=0
while [ $i -lt 40 ]; do
    (printf '%04d\n' $((1000 + i)) | V lock verify >"$results/$i.out" 2>&1 4>&-; echo $? >"$results/$i.status") 4>&- &
    pids="$pids $!"
    i=$((i + 1))
done
wait $pids
printf '4826\n' >&4
exec 4>&-
wait $right

# exits STATUS: how many of the 40 ended with STATUS.
exits() { cat "$results"/[0-9]*.status | grep -c "^$1\$"; }
wrong=$(exits 1) lockedOut=$(exits 3)
if [ "$wrong" != 2 ] || [ "$lockedOut" != 38 ]; then
    echo "FAILED: 40 guesses at once: $wrong judged wrong, $lockedOut locked out (wanted 2 and 38); exits:" $(cat "$results"/[0-9]*.status)
    exit 1
fi
for i in $(seq 0 39); do
    case $(cat "$results/$i.status") in
    1) grep -q '^velmora: lock: wrong PIN$' "$results/$i.out" || { echo "FAILED: guess $i: $(cat "$results/$i.out")"; exit 1; } ;;
    3) grep -Eq '^velmora: lock: locked out for [0-9]+ s$' "$results/$i.out" || { echo "FAILED: guess $i: $(cat "$results/$i.out")"; exit 1; } ;;
    esac
done
[ "$(cat "$results/right.status")" = 3 ] || { echo "FAILED: the right PIN among the guesses got in (exit $(cat "$results/right.status")): $(cat "$results/right.out")"; exit 1; }
grep -Eq '^velmora: lock: locked out for [0-9]+ s$' "$results/right.out" || { echo "FAILED: the right PIN's run: $(cat "$results/right.out")"; exit 1; }
expectIn 3 '^velmora: lock: locked out for [0-9]+ s$' '4826\n' V lock verify
expect 0 '^locked-out-until ' V lock status
echo "lock races guess session passed"
