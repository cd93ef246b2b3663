#!/bin/sh
# One velmora session against the Box fake (started by velmora-box-serve):
# sign-in with a refresh token and through the sign-in page, accounts
# list/remove, every storage command on the Box storage, and a revoked
# sign-in with no one to sign in again.
# Arguments: the velmora program, a home folder, a local file to upload.
. "$(dirname "$0")/session-expect.sh"
B() { "$velmora" --home "$home" storage --storage box "$@"; }
addToken() { sh -c "printf '%s\n' '$1' | '$velmora' --home '$home' accounts add box --endpoint '$BOX_URL' --token-stdin"; }
command -v curl >/dev/null 2>&1 || { echo "curl is missing: skipped"; exit 77; }

expect 1 'error 1: no Box account; add one with: velmora accounts add box' B ls /
expect 1 '^velmora: error 2: Authorization for storage: DXBoxStorage cancelled by user$' addToken wrong-token
expect 0 '^box box - - closed$' V accounts list
expect 1 'give the refresh token' sh -c "'$velmora' --home '$home' accounts add box --endpoint '$BOX_URL' --token-stdin </dev/null"
expect 0 '^box: signed in$' addToken "$BOX_REFRESH"
expect 0 "^box box $BOX_URL/? - open$" V accounts list

expect 0 '' B mkdir /Notes
expect 0 '' B put "$sample" /Notes/a.txt
expect 0 '^a.txt$' B ls /Notes
expect 0 '"displayPath": "/Notes/a.txt"' B ls /Notes --json
expect 0 'velmora-box-serve' B cat /Notes/a.txt
expect 0 '"version": "' B info /Notes/a.txt --json
expect 0 '"id": "[0-9]+"' B info /Notes/a.txt --json
version=$(B info /Notes/a.txt 2>/dev/null | sed -n 's/^version: //p')
[ -n "$version" ] || { echo "FAILED: no version"; exit 1; }
# Saving again over the file carries the etag just listed; the old etag is then stale.
expect 0 '' B put "$sample" /Notes/a.txt
expect 1 '^velmora: error 12: File changed on the server: /Notes/a.txt$' B put "$sample" /Notes/a.txt --expect-version "$version"
expect 0 '' B cp /Notes/a.txt /Notes/b.txt
expect 1 'error 409: .*item_name_in_use' B cp /Notes/a.txt /Notes/B.TXT
expect 0 '' B rename /Notes/b.txt c.txt
expect 0 '' B mv /Notes/c.txt /
expect 0 '^Notes/$' B ls /
expect 0 'c.txt' B ls
expect 1 '^velmora: error 6: ' B cat /Notes/none.txt
expect 0 '' B rm /c.txt
expect 0 '' B put "$sample" /Notes/d.txt
expect 0 '' B rm /Notes
[ -z "$(B ls / 2>/dev/null)" ] || { echo "FAILED: the root is not empty"; exit 1; }

# Every token revoked and nobody to sign in: code 2 and how to sign in again.
curl -s -X POST -d "" "$BOX_URL/test/revoke" >/dev/null
expect 1 '^velmora: error 2: Authorization for storage: DXBoxStorage cancelled by user \(run velmora accounts add box\)$' B ls /
expect 0 '^box: closed$' V accounts remove box
expect 0 '^box box - - closed$' V accounts list

# The sign-in page: its address on stderr, the redirect it sends to on stdin.
work=$home.oauth
rm -rf "$work" && mkdir -p "$work" && mkfifo "$work/in"
"$velmora" --home "$home" accounts add box --endpoint "$BOX_URL" --oauth <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
untilSignInPage "$work/err" $pid
page=$(grep '^http' "$work/err" | head -n 1)
redirect=$(curl -s -o /dev/null -D - "$page" | sed -n 's/^[Ll]ocation: //p' | tr -d '\r')
printf '%s\n' "$redirect" >&3
exec 3>&-
wait $pid
status=$?
cat "$work/out" "$work/err" >>"$transcript"
if [ $status != 0 ] || ! grep -q '^box: signed in$' "$work/out"; then
    echo "FAILED: the sign-in page (exit $status)"; cat "$work/out" "$work/err"; exit 1
fi
expect 0 "^box box $BOX_URL/? - open$" V accounts list
expect 0 '' B ls /
# A sign-in that gets no redirect ends as cancelled; nothing is stored.
expect 0 '^box: closed$' V accounts remove box
expect 1 '^velmora: error 2: Authorization for storage: DXBoxStorage cancelled by user$' \
    sh -c "'$velmora' --home '$home' accounts add box --endpoint '$BOX_URL' --oauth </dev/null"
expect 0 '^box box - - closed$' V accounts list

if grep -q -e 'box-access-' -e 'box-refresh-' "$transcript"; then
    echo "FAILED: a token appeared in the output"
    exit 1
fi
echo "box session passed"
