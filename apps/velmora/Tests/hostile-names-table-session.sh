#!/bin/sh
# Every command that lists names, on a home whose files are named to attack
# a terminal: an erase-screen sequence, a title-setting OSC ended by BEL, a
# carriage return, a right-to-left override and a line feed. Each command
# shows the names (the table checks that it does) through the one display
# filter: no raw control byte, no override, no line that the name's line
# feed started.
# Arguments: the velmora program and a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
terminal="$(printf 'a\033[2Jb\033]0;pwned\007c\rd.txt')"
override="$(printf 'e\342\200\256f\nSPLIT.txt')"
for name in "$terminal" "$override"; do
    printf 'Hostile words\n' >"$home/Documents/$name"
    expect 0 '' V open "$name"
done
expect 0 '' V recents add "$terminal"
expect 0 '' V recents add "$override"
expect 0 '' V favourites add "$terminal"
expect 0 '' V favourites add "$override"
id=$(V widget documents --json | python3 -c "import json,sys; print(json.load(sys.stdin)[0]['identifier'])") ||
    { echo "FAILED: the widget offers no document"; exit 1; }
expect 0 '' V widget add --document "$id"
steps=$home.panel-steps
printf 'tap-row #0\ntap-tool Open\n' >"$steps"

raw=$(printf '[\001-\010\013-\037\177]')
rlo=$(printf '\342\200\256')
failures=0
# check COMMAND…: the command lists a hostile name, and safely.
check() {
    out=$(V "$@" 2>&1)
    status=$?
    if [ "$status" != 0 ]; then
        echo "FAILED: '$*' exit $status:"; printf '%s\n' "$out" | head -3; failures=$((failures + 1)); return
    fi
    if ! printf '%s\n' "$out" | grep -q 'pwned\|SPLIT'; then
        echo "FAILED: '$*' listed no hostile name:"; printf '%s\n' "$out" | head -3; failures=$((failures + 1)); return
    fi
    if printf '%s\n' "$out" | LC_ALL=C grep -q "$raw\|$rlo"; then
        echo "FAILED: '$*' printed a raw control byte or override:"
        printf '%s\n' "$out" | LC_ALL=C grep "$raw\|$rlo" | od -c | head -4
        failures=$((failures + 1))
    fi
    if printf '%s\n' "$out" | grep -q '^SPLIT'; then
        echo "FAILED: '$*' split a name over two lines:"; printf '%s\n' "$out" | grep -B1 '^SPLIT'; failures=$((failures + 1))
    fi
}

# One command a line (its words split at blanks).
while read -r command; do
    [ -z "$command" ] && continue
    # shellcheck disable=SC2086
    check $command
done <<COMMANDS
storage ls
pages
overview
log
launch
widget documents
widgets
spotlight list
spotlight search Hostile
doc backups
recents
favourites
browse
browse --list recent
browse --list favourites
panel open --initial recent --script $steps
COMMANDS
# The closed documents: both pages closed.
expect 0 '' V close 1 --discard
expect 0 '' V close 1 --discard
check closed
rm -f "$steps"
[ "$failures" = 0 ] || { echo "FAILED: $failures commands"; exit 1; }
echo "hostile names table session passed"
