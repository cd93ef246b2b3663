#!/bin/sh
# A refused `inbox` leaves nothing behind: a file larger than the app opens
# (256 MB) is refused before it is copied into Documents, and a package
# whose TXT.rtf is a link is refused; neither stays in Documents or in the
# Inbox, and what the link leads to is untouched.
# Arguments: the velmora program and a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"
work="$home.work"
rm -rf "$work"
mkdir -p "$work/Linked.rtfd"
truncate -s 257M "$work/large.txt"
printf '{\\rtf1 kept words}' >"$work/kept.rtf"
ln -s "$work/kept.rtf" "$work/Linked.rtfd/TXT.rtf"

nothingLeft() {
    left=$(ls -A "$home/Documents" "$home/Documents/Inbox" | grep -v -e '^$' -e ':$' -e '^Inbox$' -e '^Repository$' -e '^Auto-Backups$')
    [ -z "$left" ] || { echo "FAILED: $1 left: $left"; exit 1; }
}

expect 0 '' V launch
expect 1 'Could not open the file: The file handed over is larger than 256 MB' V inbox "$work/large.txt"
nothingLeft "the file larger than the app opens"
expect 1 'the file was not opened' V inbox "$work/Linked.rtfd"
nothingLeft "the package holding a link"
[ "$(cat "$work/kept.rtf")" = '{\rtf1 kept words}' ] || { echo "FAILED: the link's file changed"; exit 1; }
rm -rf "$work"
echo "inbox refusals passed"
