#!/bin/sh
# What the app's open panel hides in Documents, velmora browse hides too:
# both start the storage library with the app's own options.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
hidden=com-facebook-sdk-AppEventsPersistedEvents.json
printf '{}' >"$home/Documents/$hidden"
printf 'x' >"$home/Documents/notes.txt"
mkdir -p "$home/Documents/Auto-Backups"
expect 0 '^ *row 0.0: notes.txt $' sh -c "printf 'tap Open\nwait 1\ntap-row On My Device\nwait 1\nscreen\n' | '$velmora' --home '$home' run - | grep 'row ' | tr '\n' ' '"
expect 0 '^notes.txt $' sh -c "'$velmora' --home '$home' browse | tr '\n' ' '"
echo "browse hidden session passed"
