#!/bin/sh
# The root screen's Open button in an app run shows the storage library's
# open panel; a file chosen there opens on a new page.
# Arguments: the velmora program, a home folder, a file to open.
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
cp "$sample" "$home/Documents/notes.txt"
# Rows of the storage list: favourites #0, recent items #1, this device #2.
expect 0 '' sh -c "printf 'tap Open\nwait 1\ntap-row #2\nwait 1\ntap-row notes.txt\ntap-tool Open\nwait 2\n' | '$velmora' --home '$home' run -"
expect 0 '^\* 1: notes.txt \(text\)$' V launch
echo "open panel session passed"
