#!/bin/sh
# One velmora session against a fresh Apache (started by velmora-dav-serve):
# accounts add/list/remove and every storage command on the WebDAV storage.
# Arguments: the velmora program, a home folder, a local file to upload.
. "$(dirname "$0")/session-expect.sh"

origin=$(printf '%s' "$DAV_URL" | sed -E 's#^(https?://[^/]+)/.*#\1#')

expect 1 '^velmora: error 401: ' sh -c "echo wrong-password | '$velmora' --home '$home' accounts add webdav --server '$DAV_URL' --user ann"
expect 0 '^webdav webdav .* closed$' V accounts list
expect 1 'give the user with --user' sh -c "echo x | '$velmora' --home '$home' accounts add webdav --server 'http://ann:x@127.0.0.1:1/dav/' --user ann"
expect 0 "^webdav: connected to $origin \(user ann\)$" sh -c "echo '$DAV_PASSWORD' | '$velmora' --home '$home' accounts add webdav --server '$DAV_URL' --user ann"
expect 0 "^webdav webdav $DAV_URL ann open$" V accounts list
expect 0 '"open": true' V accounts list --json

expect 0 '' V storage --storage webdav mkdir /Notes
expect 0 '' V storage --storage webdav put "$sample" /Notes/a.txt
expect 0 '^a.txt$' V storage --storage webdav ls /Notes
expect 0 '"displayPath": "/Notes/a.txt"' V storage --storage webdav ls /Notes --json
# The folder browser on the account: its rows, and a rename through the prompt (and back).
expect 0 '^Notes/$' V browse --storage webdav
expect 0 '"file":"/Notes/b.txt","name":"DXDidRenameFileNotification"' sh -c \
    "printf 'tap-item Edit\ntap-row a.txt\nfill b\nalert 1\nwait 2\n' | '$velmora' --home '$home' browse --storage webdav /Notes --script -"
expect 0 '"file":"/Notes/a.txt","name":"DXDidRenameFileNotification"' sh -c \
    "printf 'tap-item Edit\ntap-row b.txt\nfill a\nalert 1\nwait 2\n' | '$velmora' --home '$home' browse --storage webdav /Notes --script -"
expect 0 'velmora-dav-serve' V storage --storage webdav cat /Notes/a.txt
# get: the file lands whole at the local path; a failed get leaves the path as it was.
expect 0 '' V storage --storage webdav get /Notes/a.txt "$home/got.txt"
cmp -s "$home/got.txt" "$sample" || { echo "FAILED: get did not bring the file"; exit 1; }
expect 1 '^velmora: error 6: ' V storage --storage webdav get /Notes/none.txt "$home/got.txt"
cmp -s "$home/got.txt" "$sample" || { echo "FAILED: a failed get changed the local file"; exit 1; }
[ -z "$(ls "$home/tmp" 2>/dev/null)" ] || { echo "FAILED: transfers left files in $home/tmp: $(ls "$home/tmp")"; exit 1; }
expect 0 '"version": ' V storage --storage webdav info /Notes/a.txt --json
# Saving again over the file carries the version just read.
expect 0 '' V storage --storage webdav put "$sample" /Notes/a.txt
version=$(V storage --storage webdav info /Notes/a.txt 2>/dev/null | sed -n 's/^version: //p')
[ -n "$version" ] || { echo "FAILED: no version"; exit 1; }
# Another client changes the file: an upload expecting the old version is refused, both sides untouched.
printf 'changed elsewhere\n' >"$DAV_FOLDER/Notes/a.txt"
expect 1 '^velmora: error 12: File changed on the server: /Notes/a.txt$' V storage --storage webdav put "$sample" /Notes/a.txt --expect-version "$version"
expect 0 '^changed elsewhere$' V storage --storage webdav cat /Notes/a.txt

expect 0 '' V storage --storage webdav cp /Notes/a.txt /Notes/b.txt
expect 1 '^velmora: error 7: ' V storage --storage webdav cp /Notes/a.txt /Notes/b.txt
expect 0 '' V storage --storage webdav rename /Notes/b.txt c.txt
expect 0 '' V storage --storage webdav mv /Notes/c.txt /
expect 0 '^Notes/$' V storage --storage webdav ls /
expect 0 'c.txt' V storage --storage webdav ls
expect 1 '^velmora: error 6: ' V storage --storage webdav cat /Notes/none.txt
expect 0 '' V storage --storage webdav rm /c.txt
expect 0 '' V storage --storage webdav rm /Notes
[ -z "$(V storage --storage webdav ls / 2>/dev/null)" ] || { echo "FAILED: the root is not empty"; exit 1; }

expect 0 '^webdav: closed$' V accounts remove webdav
expect 0 '^webdav webdav .* closed$' V accounts list
expect 1 'error 1: no WebDAV account' V storage --storage webdav ls /

checkNoPassword
echo "webdav session passed"
