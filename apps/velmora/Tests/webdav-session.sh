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
# A put over a file written within the last second (Apache gives it a weak
# entity tag, which no If-Match can carry; a modification time ahead of the
# clock keeps it weak however slow the machine is) locks the file, reads its
# version once and writes with the lock's token, then unlocks: Apache logs
# LOCK, one PROPFIND of the file before the PUT (and one after, confirming
# it), the PUT with the If header, UNLOCK, and no reads while waiting.
requests=$(dirname "$(dirname "$DAV_FOLDER")")/logs/requests.log
printf 'just written\n' >"$DAV_FOLDER/Notes/a.txt"
touch -d "@$(($(date +%s) + 3600))" "$DAV_FOLDER/Notes/a.txt"
before=$(wc -l <"$requests")
expect 0 '' V storage --storage webdav put "$sample" /Notes/a.txt
expect 0 'velmora-dav-serve' V storage --storage webdav cat /Notes/a.txt
sleep 0.3  # Apache logs a request once its answer is out
putRequests=$(tail -n "+$((before + 1))" "$requests" | grep ' /dav/Notes/a.txt ')
countOf() { printf '%s\n' "$putRequests" | grep -c "$1"; }
if [ "$(countOf '^LOCK /dav/Notes/a.txt 200 ')" != 1 ] || [ "$(countOf '^UNLOCK /dav/Notes/a.txt 204 ')" != 1 ] ||
    [ "$(countOf '^PUT /dav/Notes/a.txt 204 if-match=- if=(<opaquelocktoken:[^>]*>)$')" != 1 ] ||
    [ "$(countOf '^PROPFIND /dav/Notes/a.txt 207 ')" != 2 ]; then
    echo "FAILED: the put over a weak tag did not go under a lock:"; printf '%s\n' "$putRequests"; exit 1
fi
# Another client holds a lock on the file: the put says so and writes
# nothing, and the local file stays as it was.
command -v curl >/dev/null 2>&1 || { echo "FAILED: curl is missing (scripts/install-deps installs it)"; exit 1; }
lockBody='<?xml version="1.0" encoding="utf-8"?><D:lockinfo xmlns:D="DAV:"><D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype><D:owner>another client</D:owner></D:lockinfo>'
token=$(curl -sf -u "ann:$DAV_PASSWORD" -D - -o /dev/null -X LOCK -H 'Timeout: Second-120' -H 'Content-Type: application/xml' \
    --data "$lockBody" "${DAV_URL}Notes/a.txt" | tr -d '\r' | sed -n 's/^[Ll]ock-[Tt]oken: <\(.*\)>$/\1/p')
[ -n "$token" ] || { echo "FAILED: the other client's LOCK"; exit 1; }
cp "$sample" "$home/mine.txt"
printf '\nmine\n' >>"$home/mine.txt"
cp "$home/mine.txt" "$home/mine-before.txt"
expect 1 '^velmora: error 12: File locked on the server by another client: /Notes/a.txt$' V storage --storage webdav put "$home/mine.txt" /Notes/a.txt
cmp -s "$home/mine.txt" "$home/mine-before.txt" || { echo "FAILED: the refused put changed the local file"; exit 1; }
curl -sf -u "ann:$DAV_PASSWORD" "${DAV_URL}Notes/a.txt" | cmp -s - "$sample" || { echo "FAILED: the locked file changed on the server"; exit 1; }
curl -sf -u "ann:$DAV_PASSWORD" -X UNLOCK -H "Lock-Token: <$token>" "${DAV_URL}Notes/a.txt" || { echo "FAILED: the other client's UNLOCK"; exit 1; }
expect 0 '' V storage --storage webdav put "$sample" /Notes/a.txt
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
