#!/bin/sh
# The open panel over a WebDAV server without a stored account, on a fresh
# Apache (started by velmora-dav-serve): the WebDAV row shows the login
# form, the typed account is tested and kept, the file opens with its bytes.
# Arguments: the velmora program, a home folder, a file to serve.
. "$(dirname "$0")/session-expect.sh"
bytes=$(wc -c <"$sample" | tr -d ' ')
expect 0 'connected' sh -c "echo '$DAV_PASSWORD' | '$velmora' --home '$home' accounts add webdav --server '$DAV_URL' --user ann"
expect 0 '' V storage --storage webdav put "$sample" /report.txt
expect 0 'webdav: closed' V accounts remove webdav
steps=$home.steps
printf 'tap-row WebDAV\nwait 1\ntype-field server %s\ntype-field user ann\ntype-field password %s\ntap-row DX_BTN_Connect\nwait 2\ntap-row report.txt\ntap-tool DX_Open\nwait 1\n' \
    "$DAV_URL" "$DAV_PASSWORD" >"$steps"
expect 0 "^/report.txt EditOriginalFile None $bytes\$" V panel open --script "$steps"
expect 0 '^webdav webdav ' V accounts list
checkNoPassword
echo "storage flows webdav session passed"
