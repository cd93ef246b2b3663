#!/bin/sh
# What `velmora inbox` hands over stays inside the home and leaves nothing
# behind: with Documents/Inbox a link out of the home the handing over is
# refused in one line and nothing is written where the link leads; a plain
# folder is refused before anything is placed; a package is taken whole and
# leaves nothing in the Inbox; a callback to a script address is not opened.
# Arguments: the velmora program and a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"
outside="$home.outside"
work="$home.work"
rm -rf "$outside" "$work"
mkdir -p "$outside" "$work/folder" "$work/Notes.rtfd"
printf 'handed words\n' >"$work/handed.txt"
printf 'in a folder\n' >"$work/folder/inner.txt"
printf '{\\rtf1 package words}' >"$work/Notes.rtfd/TXT.rtf"
printf 'picture' >"$work/Notes.rtfd/picture.png"

# The first run answers the one-time notice about the system search.
expect 0 '' V launch

# A plain folder: refused, nothing placed in the Inbox.
expect 1 'is a folder: only files and .rtfd packages' V inbox "$work/folder"
[ -z "$(ls -A "$home/Documents/Inbox" 2>/dev/null)" ] || { echo "FAILED: the folder was placed in the Inbox"; exit 1; }

# A package: opened, and nothing of it stays in the Inbox.
expect 0 '^page [0-9]+ of [0-9]+: Notes.rtfd.rtf' V inbox "$work/Notes.rtfd"
[ -z "$(ls -A "$home/Documents/Inbox")" ] || { echo "FAILED: the Inbox kept:"; ls -A "$home/Documents/Inbox"; exit 1; }

# An Inbox that is a link out of the home: refused in one line, nothing written there.
rmdir "$home/Documents/Inbox"
ln -s "$outside" "$home/Documents/Inbox"
out=$(V inbox "$work/handed.txt" 2>&1)
status=$?
[ $status -eq 1 ] && [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && printf '%s' "$out" | grep -q 'Documents/Inbox is no folder of Documents' ||
    { echo "FAILED: inbox through a link: exit $status: $out"; exit 1; }
[ -z "$(ls -A "$outside")" ] || { echo "FAILED: written outside the home:"; ls -A "$outside"; exit 1; }
[ ! -e "$home/Documents/handed.txt" ] || { echo "FAILED: the refused file was copied into Documents"; exit 1; }

# A callback to a script address is never opened (the action still runs).
for address in 'vbscript:msgbox(1)' 'VBScript:msgbox(1)' 'about:blank'; do
    expect 0 '^result: success$' V url "velmora://x-callback-url/create?text=Hi&ignoreSuccessURL=no&x-success=$address"
    if printf '%s\n' "$out" | grep -q '^opened:'; then echo "FAILED: $address was opened: $out"; exit 1; fi
done
rm -rf "$outside" "$work"
echo "inbox guards passed"
