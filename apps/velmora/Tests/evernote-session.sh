#!/bin/sh
# One velmora session against the note service fake (started by
# velmora-evernote-serve): sign-in with a token and through the
# authorisation page, every storage command on notebooks and notes, the
# ENML 2 check, and the retired OneDrive storage.
# Arguments: the velmora program, a home folder, a local file to upload.
. "$(dirname "$0")/session-expect.sh"
E() { "$velmora" --home "$home" storage --storage evernote "$@"; }
addToken() { sh -c "printf '%s\n' '$1' | '$velmora' --home '$home' accounts add evernote --endpoint '$EVERNOTE_URL' --token-stdin"; }
command -v curl >/dev/null 2>&1 || { echo "curl is missing: skipped"; exit 77; }

expect 1 'error 1: no Evernote account; add one with: velmora accounts add evernote' E ls /
expect 1 '^velmora: error 8: ' addToken wrong-token
expect 0 '^evernote evernote - - closed$' V accounts list
expect 0 '^evernote: signed in$' addToken "$EVERNOTE_TOKEN"
expect 0 "^evernote evernote $EVERNOTE_URL/edam/note/s1 - open$" V accounts list

expect 0 '^Notes/$' E ls /
expect 0 '^hello$' E ls /Notes
expect 0 'Hello from the note service' E cat /Notes/hello
expect 0 '"displayPath": "/Notes/hello"' E ls /Notes --json
# Text that is no ENML 2 note is refused before any call.
expect 1 '^velmora: error 10: This is no ENML2!$' E put "$sample" /Notes/hello
note=$home.note
printf '%s' '<?xml version="1.0" encoding="UTF-8"?><!DOCTYPE en-note SYSTEM "http://xml.evernote.com/pub/enml2.dtd"><en-note>from velmora</en-note>' >"$note"
expect 0 '' E put "$note" /Notes/new
expect 0 'from velmora' E cat /Notes/new
expect 0 '' E put "$note" /Notes/new
expect 0 '' E mkdir /Work
expect 0 '^Notes/$' E ls /
expect 0 '^Work/$' E ls /
expect 0 '' E cp /Notes/new /Work
expect 0 '' E cp /Notes/new /Notes/copy
expect 0 '' E rename /Notes/copy renamed
expect 0 '' E mv /Notes/renamed /Work
expect 0 '^renamed$' E ls /Work
expect 0 '' E info /Notes/new
expect 0 '' E rm /Work/renamed
expect 1 '^velmora: error 6: ' E cat /Work/renamed
expect 1 '^velmora: error 10: Operation not supported for storage .DXEvernoteStorage.$' E rm /Work
expect 0 '' E rename /Work Job
expect 0 '^Job/$' E ls /

# The retired storage never opens and cannot be signed in to.
expect 1 "^velmora: error 10: Operation not supported for storage 'DXOneDriveStorage'$" V storage --storage onedrive ls
expect 1 '^velmora: OneDrive is retired$' V accounts add onedrive

# The authorisation page: its address on stderr, the callback it sends to on stdin.
expect 0 '^evernote: closed$' V accounts remove evernote
work=$home.oauth
rm -rf "$work" && mkdir -p "$work" && mkfifo "$work/in"
"$velmora" --home "$home" accounts add evernote --endpoint "$EVERNOTE_URL" --oauth <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
untilSignInPage "$work/err" $pid
page=$(grep '^http' "$work/err" | head -n 1)
callback=$(curl -s -o /dev/null -D - "$page" | sed -n 's/^[Ll]ocation: //p' | tr -d '\r')
printf '%s\n' "$callback" >&3
exec 3>&-
wait $pid
status=$?
cat "$work/out" "$work/err" >>"$transcript"
if [ $status != 0 ] || ! grep -q '^evernote: signed in$' "$work/out"; then
    echo "FAILED: the authorisation page (exit $status)"; cat "$work/out" "$work/err"; exit 1
fi
expect 0 '^Job/$' E ls /
# A sign-in that gets no callback ends as cancelled.
expect 0 '^evernote: closed$' V accounts remove evernote
expect 1 '^velmora: error 2: Authorization for storage: DXEvernoteStorage cancelled by user$' \
    sh -c "'$velmora' --home '$home' accounts add evernote --endpoint '$EVERNOTE_URL' --oauth </dev/null"

if grep -q -e "$EVERNOTE_TOKEN" -e "$VELMORA_EVERNOTE_CONSUMER_SECRET" "$transcript" "$home"/Library/*.log 2>/dev/null; then
    echo "FAILED: a token or the consumer secret appeared in the output or the log"
    exit 1
fi
echo "evernote session passed"
