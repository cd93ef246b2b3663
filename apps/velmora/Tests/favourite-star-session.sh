#!/bin/sh
# The folder browser's favourite stars in an app run's open panel: in edit
# mode a row's star marks the file or folder a favourite and a second tap
# takes it back; outside edit mode the star takes no tap.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
mkdir -p "$home/Documents/Drafts"
printf 'x' >"$home/Documents/notes.txt"
folder='tap Open\nwait 1\ntap-row On My Device\nwait 1\n'
expect 0 '' runSteps "${folder}tap-item Edit\ntap-accessory notes.txt\ntap-accessory Drafts\ntap-item Done\n"
# Newest first; the browser shows both stars outside edit mode.
expect 0 '^Drafts/ notes.txt $' sh -c "'$velmora' --home '$home' favourites | tr '\n' ' '"
expect 0 '"favourite":true,"selected":false,"title":"notes.txt"' V browse --json
expect 1 'velmora: -:5: the row "notes.txt" shows no accessory that takes a tap now' runSteps "${folder}tap-accessory notes.txt\n"
expect 0 '^Drafts/ notes.txt $' sh -c "'$velmora' --home '$home' favourites | tr '\n' ' '"
expect 0 '' runSteps "${folder}tap-item Edit\ntap-accessory notes.txt\ntap-item Done\n"
expect 0 '^Drafts/ $' sh -c "'$velmora' --home '$home' favourites | tr '\n' ' '"
expect 0 '"favourite":false,"selected":false,"title":"notes.txt"' V browse --json
echo "favourite star session passed"
