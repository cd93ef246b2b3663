#!/bin/sh
# Save As and Export to the cloud drive: signed out, the command says so in
# one line and writes nothing; signed in, the paths it prints are the cloud
# drive's own (STORAGE:/PATH), not the folder of the home that holds them.
# Arguments: the velmora program and a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"
expect 0 '' V launch
printf 'hello cloud\n' >"$home/Documents/n.txt"
expect 1 '^velmora: the storage icloud shows no folder: it is signed out \(velmora icloud signin\)$' V share save-as n.txt --dest x.txt --storage icloud
expect 1 'it is signed out' V share export n.txt --format txt --dest y --storage icloud
expect 0 '' V icloud signin
expect 0 '^bound: x\.txt \(icloud:/x\.txt\)$' V share save-as n.txt --dest x.txt --storage icloud
[ "$(printf '%s\n' "$out" | head -1)" = x.txt ] || { echo "FAILED: the saved path is not the cloud drive's: $out"; exit 1; }
expect 0 '^y\.txt$' V share export n.txt --format txt --dest y --storage icloud
expect 0 '' test -f "$home/Ubiquity/Documents/y.txt"
echo "share icloud passed"
