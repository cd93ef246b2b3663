#!/bin/sh
# One velmora session against the Dropbox fake (started by velmora-dropbox-serve):
# sign-in with a token and through the sign-in page, accounts list/remove, and
# every storage command on the Dropbox storage.
# Arguments: the velmora program, a home folder, a local file to upload.
. "$(dirname "$0")/session-expect.sh"
D() { "$velmora" --home "$home" storage --storage dropbox "$@"; }
addToken() { sh -c "printf '%s\n' '$1' | '$velmora' --home '$home' accounts add dropbox --endpoint '$DROPBOX_URL' --token-stdin"; }
command -v curl >/dev/null 2>&1 || { echo "curl is missing: skipped"; exit 77; }

expect 1 'error 1: no Dropbox account; add one with: velmora accounts add dropbox' D ls /
expect 1 '^velmora: Dropbox no longer accepts the sign-in \(invalid_access_token\)$' addToken wrong-token
expect 0 '^dropbox dropbox - - closed$' V accounts list
expect 1 'give the access token' sh -c "'$velmora' --home '$home' accounts add dropbox --endpoint '$DROPBOX_URL' --token-stdin </dev/null"
expect 0 "^dropbox: signed in \($DROPBOX_ACCOUNT\)$" addToken "$DROPBOX_TOKEN"
expect 0 "^dropbox dropbox $DROPBOX_URL/? $DROPBOX_ACCOUNT open$" V accounts list

expect 0 '' D mkdir /Notes
expect 0 '' D put "$sample" /Notes/a.txt
expect 0 '^a.txt$' D ls /notes
expect 0 '"displayPath": "/Notes/a.txt"' D ls /Notes --json
expect 0 'velmora-dropbox-serve' D cat /Notes/a.txt
expect 0 '"version": "' D info /Notes/a.txt --json
version=$(D info /Notes/a.txt 2>/dev/null | sed -n 's/^version: //p')
[ -n "$version" ] || { echo "FAILED: no version"; exit 1; }
# Saving again over the file carries the rev just read; the old rev is then stale.
expect 0 '' D put "$sample" /Notes/a.txt
expect 1 '^velmora: error 12: Dropox - Failed to write data\.$' D put "$sample" /Notes/a.txt --expect-version "$version"
expect 0 '' D cp /Notes/a.txt /Notes/b.txt
expect 1 '^velmora: error 0: Dropox - Failed to copy file\.$' D cp /Notes/a.txt /Notes/B.TXT
expect 0 '' D rename /Notes/b.txt c.txt
expect 0 '' D mv /Notes/c.txt /
expect 0 '^Notes/$' D ls /
expect 0 'c.txt' D ls
expect 1 '^velmora: error 6: ' D cat /Notes/none.txt
expect 0 '' D rm /c.txt
expect 0 '' D rm /Notes
[ -z "$(D ls / 2>/dev/null)" ] || { echo "FAILED: the root is not empty"; exit 1; }

# A token the service no longer accepts: error 4 and how to sign in again.
printf '{"access_token":"revoked","refresh_token":"","endpoint":"%s"}\n' "$DROPBOX_URL" |
    V keychain add "org.velmora.dockra.dropbox.$DROPBOX_ACCOUNT" --service org.velmora.dockra.dropbox --account "$DROPBOX_ACCOUNT"
expect 1 '^velmora: error 4: .*\(run velmora accounts add dropbox\)$' D ls /
expect 0 '^dropbox: closed$' V accounts remove dropbox
expect 0 '^dropbox dropbox - - closed$' V accounts list

# The sign-in page: its address on stderr, the redirect it sends to on stdin.
work=$home.oauth
rm -rf "$work" && mkdir -p "$work" && mkfifo "$work/in"
"$velmora" --home "$home" accounts add dropbox --endpoint "$DROPBOX_URL" --oauth <"$work/in" >"$work/out" 2>"$work/err" &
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
if [ $status != 0 ] || ! grep -q "^dropbox: signed in ($DROPBOX_ACCOUNT)$" "$work/out"; then
    echo "FAILED: the sign-in page (exit $status)"; cat "$work/out" "$work/err"; exit 1
fi
expect 0 "^dropbox dropbox $DROPBOX_URL/? $DROPBOX_ACCOUNT open$" V accounts list
expect 0 '' D ls /
# A sign-in that gets no redirect ends as cancelled; nothing is stored.
expect 0 '^dropbox: closed$' V accounts remove dropbox
expect 1 '^velmora: error 2: Authorization for storage: DXDropboxStorage cancelled by user$' \
    sh -c "'$velmora' --home '$home' accounts add dropbox --endpoint '$DROPBOX_URL' --oauth </dev/null"
expect 0 '^dropbox dropbox - - closed$' V accounts list

if grep -q -e "$DROPBOX_TOKEN" -e 'sl\.token-' "$transcript"; then
    echo "FAILED: a token appeared in the output"
    exit 1
fi
echo "dropbox session passed"
