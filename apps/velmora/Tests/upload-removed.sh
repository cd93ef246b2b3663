#!/bin/sh
# Another program removes a file of Documents open on a page while it is
# being edited: the end of the editing writes the user's text, which makes
# the file again (the storage's upload creates a file that no longer
# exists), with no error alert.
# Arguments: the velmora program, a home folder, a file (unused).
. "$(dirname "$0")/session-expect.sh"
mkdir -p "$home/Documents"
printf 'first version\n' >"$home/Documents/note.txt"
rm -f "$home.editing" "$home.removed"
(
    untilFile "$home.editing"
    rm "$home/Documents/note.txt"
    touch "$home.removed"
) &
remover=$!
# Rows of the storage list: favourites #0, recent items #1, this device #2.
printf "tap Open\nwait 1\ntap-row #2\nwait 1\ntap-row note.txt\ntap-tool Open\nwait 1\ntap Edit\ncaret end\ntype  and mine\ntouch $home.editing\nwait-for-file $home.removed 60\nwait 1\nbar tap close\nwait 2\nscreen\n" >"$home.steps"
out=$(V run "$home.steps" 2>&1) || { echo "FAILED: run:"; printf '%s\n' "$out"; exit 1; }
wait $remover
if printf '%s\n' "$out" | grep -q '^alert: Document error'; then echo "FAILED: an error alert:"; printf '%s\n' "$out"; exit 1; fi
grep -q 'and mine' "$home/Documents/note.txt" 2>/dev/null || { echo "FAILED: the file was not made again with the text:"; printf '%s\n' "$out"; exit 1; }
rm -f "$home.steps" "$home.editing" "$home.removed"
echo "upload removed session passed"
