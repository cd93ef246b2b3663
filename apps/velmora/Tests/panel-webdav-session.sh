#!/bin/sh
# velmora panel save and open over a WebDAV account on a fresh Apache (started
# by velmora-dav-serve). Arguments: the velmora program, a home folder, a file to save.
# Storage rows are tapped by name (the lists also hold iCloud and iCloud Drive).
. "$(dirname "$0")/session-expect.sh"

bytes=$(wc -c <"$sample" | tr -d ' ')
expect 0 'connected' sh -c "echo '$DAV_PASSWORD' | '$velmora' --home '$home' accounts add webdav --server '$DAV_URL' --user ann"
expect 0 '' V storage --storage webdav mkdir /Notes
expect 0 "^SAVED /Notes/Report.txt $bytes\$" sh -c \
    "printf 'tap-row WebDAV\nwait 1\ntap-row Notes\nwait 1\ntap-tool Save As\nalert 1\nwait 2\n' | '$velmora' --home '$home' panel save --name Report --ext txt --from '$sample' --script -"
# Saving the same name again asks first and overwrites with the listed version.
expect 0 '"overwritten":true' sh -c \
    "printf 'tap-row WebDAV\nwait 1\ntap-row Notes\nwait 1\ntap-tool Save As\nalert 1\nwait 2\nalert 1\nwait 1\n' | '$velmora' --home '$home' panel save --name Report --ext txt --from '$sample' --script - --json"
expect 0 "^/Notes/Report.txt EditOriginalFile None $bytes\$" sh -c \
    "printf 'tap-row WebDAV\nwait 1\ntap-row Notes\nwait 1\ntap-row Report.txt\ntap-tool Open\nwait 1\n' | '$velmora' --home '$home' panel open --script - -o '$home/back.txt'"
expect 0 '' cmp "$home/back.txt" "$sample"
checkNoPassword
echo "panel webdav session passed"
