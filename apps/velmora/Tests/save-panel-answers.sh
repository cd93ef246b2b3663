#!/bin/sh
# The answers close, saveas and share give the app's save panel, walked by
# steps: the panel's overwrite question answered Cancel (saveas without
# --overwrite, close --save-as) and its refusal of a name leave every file
# as it was and the page open; Save As binds the page; share's Save As
# confirms the overwrite. Each refused answer ends its run orderly.
# Arguments: the velmora program, a home folder, a text file to start from.
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
expect 0 '' V storage mkdir Letters
expect 0 '' V storage put "$sample" note.txt
printf 'older words\n' >"$home.older"
expect 0 '' V storage put "$home.older" Letters/kept.txt
# An untitled copy: its close asks the save question, which --save-as answers.
expect 0 '' V open note.txt --mode copy

# STATUS|PATTERN|ARGUMENTS of one command each, in order.
while IFS='|' read -r status pattern arguments; do
    eval "set -- $arguments"
    expect "$status" "$pattern" V "$@"
done <<'CASES'
1|saveas: a file named “kept.txt” exists already|saveas 1 Letters/kept.txt
1|saveas: Invalid Name: A name must not begin with a dot|saveas 1 .hidden
1|close: the page stayed open: a file named “kept.txt” exists already|close --save-as Letters/kept.txt
1|close: the page stayed open: Invalid Name: A name must not contain|close --save-as 'Letters/back\slash'
0|^\* 1: Untitled 1 \(text\)$|launch
0|^older words$|storage cat Letters/kept.txt
0|^1 -> local:/Letters/reply.txt$|saveas 1 Letters/reply
0|^Letters/kept.txt$|share save-as note.txt --dest Letters/kept
CASES

# Only the two saves wrote: reply.txt, and kept.txt through share's confirmed overwrite.
listing() { "$velmora" --home "$home" storage ls "$@" | tr '\n' ' '; }
[ "$(listing)" = "Auto-Backups/ Letters/ Repository/ note.txt " ] || { echo "FAILED: Documents holds $(listing)"; exit 1; }
[ "$(listing Letters)" = "kept.txt reply.txt " ] || { echo "FAILED: Letters holds $(listing Letters)"; exit 1; }
expect 0 '' sh -c "tail -c +4 '$home/Documents/Letters/kept.txt' | cmp - '$sample'"
rm -f "$home.older"
echo "save panel answers passed"
