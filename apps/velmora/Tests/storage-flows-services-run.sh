#!/bin/sh
# A cloud service inside app runs against its loopback fake (started by the
# service's velmora-*-serve): on a fresh home the open panel's row of the
# closed service shows its sign-in page, whose redirect is handed back by the
# run's `url -` step (Google Drive answers with its end-of-life notice
# instead and is signed in beforehand); a file then opens on a page, is typed into and saved
# back when the editing ends, and the service holds the new text. For the
# note service, a note with a picture opens as a preview page that shows the
# picture from a file beside it.
# Arguments: the velmora program, a home folder, a file (unused), the service
# (box, gdrive, dropbox or evernote).
. "$(dirname "$0")/session-expect.sh"
. "$(dirname "$0")/storage-flows-signin.sh"
service=$4
command -v curl >/dev/null 2>&1 || { echo "curl is missing: skipped"; exit 77; }
mkdir -p "$home"

# runSignIn NAME STEPS: one app run of these steps (printf escapes) whose sign-in page is answered.
runSignIn() {
    printf "$2" >"$home.$1.steps"
    answerSignIn run "$home.$1.steps" ||
        { echo "FAILED: the run $1 (exit $?)"; echo "$signInOut"; echo "$signInErr"; exit 1; }
}

case $service in
box) row=Box type=box url=$BOX_URL token=$BOX_REFRESH ;;
gdrive) row="Google Drive" type=googledrive url=$GDRIVE_URL token=$GDRIVE_REFRESH ;;
dropbox) row=Dropbox type=dropbox url=$DROPBOX_URL token=$DROPBOX_TOKEN ;;
evernote) row=Evernote type=evernote url=$EVERNOTE_URL token= ;;
*) echo "FAILED: no service $service"; exit 1 ;;
esac
# New sign-ins of the app go to the fake, as a compatible server named in the settings.
endpointVariable=VELMORA_$(printf '%s' "$service" | sed 's/gdrive/googledrive/' | tr a-z A-Z)_ENDPOINT
export "$endpointVariable=$url"
expect 0 "^$service $service - - closed$" V accounts list

if [ "$service" = evernote ]; then
    runSignIn picture "tap Open\nwait 1\ntap-row $row\nwait 1\nurl -\nwait 2\ntap-row Pictures\nwait 1\ntap-row picture\ntap-tool Open\nwait 3\n"
    expect 0 "^evernote evernote .* open$" V accounts list
    expect 0 'picture \(preview, evernote:/' V launch
    backup=$(V pages --json | python3 -c "import json,sys; print([p['backup'] for p in json.load(sys.stdin) if p['name']=='picture'][0])") ||
        { echo "FAILED: no page of the note"; V pages; exit 1; }
    picture="$home/Library/Caches/NoteResources/$EVERNOTE_PICTURE_SHA256.png"
    expect 0 "<img src=\"file://$picture\">" cat "$home/Documents/$backup"
    expect 0 "^$EVERNOTE_PICTURE_SHA256 " sha256sum "$picture"
    echo "storage flows $service run session passed"
    exit 0
fi

# The file is put there by another client, signed in on a home of its own.
other=$home.other
rm -rf "$other"
printf '%s\n' "$token" | "$velmora" --home "$other" accounts add "$service" --endpoint "$url" --token-stdin >/dev/null 2>&1 ||
    { echo "FAILED: the other client's sign-in"; exit 1; }
printf 'Service text\n' >"$home.memo"
expect 0 '' "$velmora" --home "$other" storage --storage "$service" mkdir /Notes
expect 0 '' "$velmora" --home "$other" storage --storage "$service" put "$home.memo" /Notes/memo.txt

openAndEdit="tap-row Notes\ntap-row memo.txt\ntap-tool Open\nwait 2\ntap Edit\ncaret end\ntype Typed in the app\nbar tap close\nwait 3\n"
if [ "$service" = gdrive ]; then
    # Google Drive takes no new sign-in from the storage list: a closed one
    # answers with its end-of-life notice, in words. An account signed in
    # before is browsed and its files open.
    expect 0 '^alert: Google Drive Sign-In Is No Longer Offered: New sign-ins' runSteps "tap Open\nwait 1\ntap-row $row\nwait 1\nscreen\nalert 0\n"
    printf '%s\n' "$token" | V accounts add gdrive --endpoint "$url" --token-stdin >/dev/null 2>&1 || { echo "FAILED: the Drive sign-in"; exit 1; }
    expect 0 '' runSteps "tap Open\nwait 1\ntap-row $row\nwait 2\n$openAndEdit"
else
    runSignIn open "tap Open\nwait 1\ntap-row $row\nwait 1\nurl -\nwait 2\n$openAndEdit"
fi
expect 0 "^$service $service .* open$" V accounts list
expect 0 "memo.txt \(text, $type:/" V launch
expect 0 'Typed in the app' "$velmora" --home "$other" storage --storage "$service" cat /Notes/memo.txt
expect 0 'Service text' "$velmora" --home "$other" storage --storage "$service" cat /Notes/memo.txt
if grep -q -e "$token" "$transcript"; then
    echo "FAILED: a token appeared in the output"
    exit 1
fi
echo "storage flows $service run session passed"
