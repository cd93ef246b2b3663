#!/bin/sh
# Save As in an app run through the storage library's save panel: the key
# command Shift-Command-S on an untitled page, a folder and a name chosen in
# the panel, and the file there with the page's text.
# Arguments: the velmora program, a home folder, a text file to start from.
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
expect 0 '' V storage mkdir Letters
expect 0 '' V storage put "$sample" note.txt
# A copy opens as an untitled page whose text lives only in the app.
expect 0 '' V open note.txt --mode copy
# Rows of the save panel's storage list: this device #0 (no favourites or recent items).
expect 0 '' sh -c "printf 'key shift+cmd+s\nwait 1\ntap-row #0\nwait 0.5\ntap-row Letters\nwait 0.5\ntap-tool Save As\nfill Reply\nalert 1\nwait 2\n' | '$velmora' --home '$home' run -"
# The page's text in the app's saving encoding: UTF-8 behind its byte-order mark.
expect 0 '' sh -c "tail -c +4 '$home/Documents/Letters/Reply.txt' | cmp - '$sample'"
# The page is now bound to the saved file.
expect 0 '^\* 1: Reply.txt \(text\)$' V launch
echo "save as panel session passed"
