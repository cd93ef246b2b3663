#!/bin/sh
# One velmora session against a fresh HTTPS Apache in the ownCloud layout
# (started by velmora-dav-serve --https): accounts add/list/remove and every
# storage command on the ownCloud storage.
# Arguments: the velmora program, a home folder, a local file to upload.
. "$(dirname "$0")/session-expect.sh"
O() { "$velmora" --home "$home" storage --storage owncloud --cacert "$DAV_CA" "$@"; }

origin=$(printf '%s' "$CLOUD_URL" | sed -E 's#^(https?://[^/]+)/.*#\1#')
add() { sh -c "echo '$1' | '$velmora' --home '$home' accounts add owncloud --server '$2' --user ann $3"; }

expect 1 '^velmora: error 401: ' add wrong-password "$CLOUD_URL" "--cacert '$DAV_CA'"
expect 1 '^velmora: error ' add "$DAV_PASSWORD" "$CLOUD_URL" ""
expect 0 '^owncloud owncloud .* closed$' V accounts list
expect 1 'give the user with --user' add x "https://ann:x@127.0.0.1:1/cloud/" ""
expect 0 "^owncloud: connected to $origin \(user ann\)$" add "$DAV_PASSWORD" "$CLOUD_URL" "--cacert '$DAV_CA'"
expect 0 "^owncloud owncloud $CLOUD_URL ann open$" V accounts list

expect 0 '' O mkdir /Notes
# A name with a forbidden character is refused by the client before any request.
expect 1 '^velmora: error 100: ' O mkdir '/a:b'
[ ! -e "$CLOUD_FOLDER/a:b" ] || { echo "FAILED: a:b reached the server"; exit 1; }
expect 0 '' O put "$sample" /Notes/a.txt
expect 0 '^a.txt$' O ls /Notes
expect 0 '"displayPath": "/Notes/a.txt"' O ls /Notes --json
expect 0 'velmora-dav-serve' O cat /Notes/a.txt
expect 0 '"version": ' O info /Notes/a.txt --json
expect 0 '' O put "$sample" /Notes/a.txt
version=$(O info /Notes/a.txt 2>/dev/null | sed -n 's/^version: //p')
[ -n "$version" ] || { echo "FAILED: no version"; exit 1; }
printf 'changed elsewhere\n' >"$CLOUD_FOLDER/Notes/a.txt"
expect 1 '^velmora: error 12: File changed on the server: /Notes/a.txt$' O put "$sample" /Notes/a.txt --expect-version "$version"
expect 0 '^changed elsewhere$' O cat /Notes/a.txt

expect 0 '' O cp /Notes/a.txt /Notes/b.txt
expect 0 '' O rename /Notes/b.txt c.txt
expect 1 '^velmora: error 110: ' O rename /Notes/c.txt 'c:d.txt'
# Renaming never replaces: a folder of that name survives.
mkdir "$CLOUD_FOLDER/Notes/Archive" && printf 'kept\n' >"$CLOUD_FOLDER/Notes/Archive/kept.txt"
chmod -R a+rwX "$CLOUD_FOLDER/Notes/Archive"
expect 1 '^velmora: error 8: ' O rename /Notes/c.txt Archive
[ -f "$CLOUD_FOLDER/Notes/Archive/kept.txt" ] || { echo "FAILED: the folder was replaced"; exit 1; }
expect 0 '' O mv /Notes/c.txt /
expect 0 '^Notes/$' O ls /
expect 1 '^velmora: error 6: ' O cat /Notes/none.txt
expect 0 '' O rm /c.txt
expect 0 '' O rm /Notes
left=$(O ls / 2>/dev/null)
[ -z "$left" ] || { echo "FAILED: the root is not empty: $left"; exit 1; }
[ -z "$(ls "$home"/tmp 2>/dev/null | grep owncloud-)" ] || { echo "FAILED: temporary files were left"; exit 1; }

expect 0 '^owncloud: closed$' V accounts remove owncloud
expect 0 '^owncloud owncloud .* closed$' V accounts list
expect 1 'error 1: no ownCloud account' O ls /

checkNoPassword
echo "owncloud session passed"
