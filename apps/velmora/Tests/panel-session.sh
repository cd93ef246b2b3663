#!/bin/sh
# velmora panel open and save on the local storage of a fresh home.
# Arguments: the velmora program, a home folder, a file to save.
. "$(dirname "$0")/session-expect.sh"

docs=$home/Documents
mkdir -p "$docs/Notes"
printf hello >"$docs/Notes/a.txt"
printf x >"$docs/scan.pdf"
bytes=$(wc -c <"$sample" | tr -d ' ')
# Rows of the storage list: favourites #0, recent items #1, this device #2.
open() { printf "$1" | V panel open --script -; }
save() { printf "$1" | V panel save --name Notes --ext txt --from "$sample" --script -; }

expect 0 '^/Notes/a.txt EditOriginalFile None 5$' open 'tap-row #2\nwait 0.5\ntap-row Notes\nwait 0.5\ntap-row a.txt\ntap-tool Open\nwait 1\n'
expect 0 '"context":"None","mode":"Copy"' sh -c "printf 'tap-row #2\nwait 0.5\ntap-row Notes\nwait 0.5\ntap-row a.txt\ntap-tool Open Copy\nwait 1\n' | '$velmora' --home '$home' panel open --script - --json -o '$home/copy.txt'"
expect 0 '' cmp "$home/copy.txt" "$docs/Notes/a.txt"
# The open panel's Select shows the copy/move selection bar, whose clear
# button empties the selection and hides the bar again (as help browse says).
expect 0 '^/Notes/a.txt EditOriginalFile None 5$' open 'tap-row #2\nwait 0.5\ntap-row Notes\nwait 0.5\ntap-row a.txt\ntap-tool Select\nwait 1\ntap DXClearSelectionButton\nwait 1\ntap-tool Open\nwait 1\n'
expect 1 'line 10: the view "DXClearSelectionButton" takes no tap now' open 'tap-row #2\nwait 0.5\ntap-row Notes\nwait 0.5\ntap-row a.txt\ntap-tool Select\nwait 1\ntap DXClearSelectionButton\nwait 1\ntap DXClearSelectionButton\n'
# A file the app cannot edit is previewed; declining the download gives no bytes.
expect 0 '^/scan.pdf Preview None -$' sh -c "printf 'tap-row #2\nwait 0.5\ntap-row scan.pdf\ntap-tool Preview\nwait 1\n' | '$velmora' --home '$home' panel open --download no --script -"
expect 1 '^cancelled$' sh -c "printf 'tap-item Cancel\n' | '$velmora' --home '$home' panel open --script -"
expect 1 'the panel is still open after the script' sh -c "printf 'wait 0\n' | '$velmora' --home '$home' panel open --script -"
expect 1 '^velmora: line 1: ' sh -c "printf 'tap-tool Nothing\n' | '$velmora' --home '$home' panel open --script -"

# Save: a new file, then the overwrite question (cancelled: nothing written; confirmed: overwritten).
expect 0 "^SAVED /Notes/Notes.txt $bytes\$" save 'tap-row #0\nwait 0.5\ntap-row Notes\nwait 0.5\ntap-tool Save As\nalert 1\nwait 2\n'
expect 0 '' cmp "$docs/Notes/Notes.txt" "$sample"
printf old >"$docs/Notes/Notes.txt"
expect 1 'still open' save 'tap-row #0\nwait 0.5\ntap-row Notes\nwait 0.5\ntap-tool Save As\nalert 1\nwait 2\nalert 0\n'
expect 0 '' test "$(cat "$docs/Notes/Notes.txt")" = old
expect 0 '"overwritten":true' sh -c "printf 'tap-row #0\nwait 0.5\ntap-row Notes\nwait 0.5\ntap-tool Save As\nalert 1\nwait 2\nalert 1\nwait 1\n' | '$velmora' --home '$home' panel save --name Notes --ext txt --from '$sample' --script - --json"
expect 0 '' cmp "$docs/Notes/Notes.txt" "$sample"
expect 1 '^cancelled$' save 'tap-item Cancel\n'
expect 1 'unknown storage type floppy' V panel save --name N --ext txt --from "$sample" --disabled floppy
echo "panel session passed"
