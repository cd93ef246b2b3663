#!/bin/sh
# No step of an app run ends the process: a step that cannot act (the bar's
# info button where the bar does not show it) fails with one line naming its
# script line, exit 1, and the run ends orderly; every row of the open
# panel's storage list can be tapped.
# Arguments: the velmora program and a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
printf 'Kept words here\n' >"$home/Documents/n.txt"
expect 1 '^velmora: -:2: .+$' runSteps 'open n.txt\nbar tap info\nwait 1\n'
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "FAILED: not one line: $out"; exit 1; }
expect 0 '^\* 1: n.txt \(text\)$' V launch
row=0
while [ $row -le 8 ]; do
    expect 0 '' runSteps "tap Open\nwait 1\ntap-row #$row\nwait 2\nquit\n"
    row=$((row + 1))
done
echo "step failures session passed"
