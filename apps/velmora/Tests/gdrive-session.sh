#!/bin/sh
# One velmora session against the Drive fake (started by velmora-gdrive-serve):
# sign-in with a refresh token and through the sign-in page, accounts
# list/remove, every storage command on the Drive storage, names two files
# share, the trash, and a sign-in the service refuses.
# Arguments: the velmora program, a home folder, a local file to upload.
. "$(dirname "$0")/session-expect.sh"
G() { "$velmora" --home "$home" storage --storage gdrive "$@"; }
addToken() { sh -c "printf '%s\n' '$1' | '$velmora' --home '$home' accounts add gdrive --endpoint '$GDRIVE_URL' --token-stdin"; }
command -v curl >/dev/null 2>&1 || { echo "curl is missing: skipped"; exit 77; }

expect 1 'error 1: no Google Drive account; add one with: velmora accounts add gdrive' G ls /
expect 1 '^velmora: error 401: invalid_grant' addToken wrong-token
expect 0 '^gdrive gdrive - - closed$' V accounts list
expect 0 '^gdrive: signed in$' addToken "$GDRIVE_REFRESH"
expect 0 "^gdrive gdrive $GDRIVE_URL/? - open$" V accounts list

expect 0 '' G mkdir /Notes
expect 0 '' G put "$sample" /Notes/a.txt
for name in b c d; do expect 0 '' G put "$sample" "/$name.txt"; done
# More children than one page of the fake: the listing pages through them.
expect 0 '^b.txt$' G ls /
[ "$(G ls / | wc -l)" = 4 ] || { echo "FAILED: the root lists $(G ls / | wc -l) items"; exit 1; }
expect 0 '"displayPath": "/Notes/a.txt"' G ls /Notes --json
expect 0 'velmora-gdrive-serve' G cat /Notes/a.txt
expect 0 '"version": "2026-' G info /Notes/a.txt --json
expect 0 '"id": "' G info /Notes/a.txt --json
version=$(G info /Notes/a.txt 2>/dev/null | sed -n 's/^version: //p')
[ -n "$version" ] || { echo "FAILED: no version"; exit 1; }
# Saving again moves modifiedTime on; the version read before is then stale.
expect 0 '' G put "$sample" /Notes/a.txt
expect 1 '^velmora: error 12: File changed on the server: /Notes/a.txt$' G put "$sample" /Notes/a.txt --expect-version "$version"
expect 0 '' G rename /Notes/a.txt e.txt
expect 0 '' G mv /b.txt /Notes
expect 0 '^b.txt$' G ls /Notes
# A copy into the same folder under the same name: two children share it.
expect 0 '' G cp /Notes/e.txt /Notes
expect 1 '^velmora: ambiguous path /Notes/e.txt: ids [^,]+, [^,]+$' G cat /Notes/e.txt
id=$(G ls /Notes --json | sed -n 's/.*"id": "\([^"]*\)".*/\1/p' | tail -n 1)
expect 0 'velmora-gdrive-serve' G cat "id:$id"
expect 0 "^trashed /e.txt$" G rm "id:$id"
expect 0 'velmora-gdrive-serve' G cat /Notes/e.txt
expect 1 '^velmora: error 6: ' G info "id:$id"
expect 0 '^trashed /Notes$' G rm /Notes
expect 1 '^velmora: error 6: No such file or folder: /Notes' G ls /Notes

# An access token the service refuses, and no refresh token: error 401, the sign-in is removed.
printf '{"access_token":"revoked","refresh_token":"","expiry":0,"endpoint":"%s"}\n' "$GDRIVE_URL" |
    V keychain add app.velmora.dockra.Velmora.GoogleDrive --service app.velmora.dockra.Velmora.GoogleDrive --account GoogleDrive
expect 1 '^velmora: error 401: .*\(signed out; run velmora accounts add gdrive\)$' G ls /
expect 0 '^gdrive gdrive - - closed$' V accounts list

# The sign-in page: its address on stderr, the redirect it sends to on stdin.
work=$home.oauth
rm -rf "$work" && mkdir -p "$work" && mkfifo "$work/in"
"$velmora" --home "$home" accounts add gdrive --endpoint "$GDRIVE_URL" --oauth <"$work/in" >"$work/out" 2>"$work/err" &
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
if [ $status != 0 ] || ! grep -q "^gdrive: signed in$" "$work/out"; then
    echo "FAILED: the sign-in page (exit $status)"; cat "$work/out" "$work/err"; exit 1
fi
expect 0 "^gdrive gdrive $GDRIVE_URL/? - open$" V accounts list
expect 0 '^c.txt$' G ls /
expect 0 '^gdrive: closed$' V accounts remove gdrive
# A sign-in that gets no redirect ends as cancelled; nothing is stored.
expect 1 '^velmora: error 2: ' sh -c "'$velmora' --home '$home' accounts add gdrive --endpoint '$GDRIVE_URL' --oauth </dev/null"
expect 0 '^gdrive gdrive - - closed$' V accounts list

if grep -q -e "$GDRIVE_REFRESH" -e 'drive-access-' -e 'drive-refresh-' "$transcript"; then
    echo "FAILED: a token appeared in the output"
    exit 1
fi
echo "gdrive session passed"
