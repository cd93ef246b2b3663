#!/bin/sh
# The note service from the open panel and its note previews, against the
# fake (started by velmora-evernote-serve): the panel signs in through the
# authorisation page and opens a note; the note with a picture previews as
# an HTML page that shows its picture from a file beside it.
# Arguments: the velmora program, a home folder, a file (unused).
. "$(dirname "$0")/session-expect.sh"
. "$(dirname "$0")/storage-flows-signin.sh"
command -v curl >/dev/null 2>&1 || { echo "curl is missing: skipped"; exit 77; }

printf 'tap-row Evernote\nwait 2\ntap-row Notes\nwait 2\ntap-row hello\ntap-tool Open\nwait 1\n' >"$home.open-steps"
signInPanel "$home.open-steps" open --endpoint "evernote=$EVERNOTE_URL" -o "$home/hello.enml" ||
    { echo "FAILED: the open panel's sign-in (exit $?)"; echo "$panelOut"; echo "$panelErr"; exit 1; }
printf '%s\n' "$panelOut" | grep -q '^/Notes/hello EditOriginalFile None [0-9]*$' || { echo "FAILED: not opened: $panelOut $panelErr"; exit 1; }
expect 0 'Hello from the note service' cat "$home/hello.enml"

picture="$home/Library/Caches/NoteResources/$EVERNOTE_PICTURE_SHA256.png"
expect 0 "<img src=\"file://$picture\">" V storage --storage evernote cat --html /Pictures/picture
expect 0 '<body><div>A picture:</div>' V storage --storage evernote cat --html /Pictures/picture
expect 0 "^$EVERNOTE_PICTURE_SHA256 " sha256sum "$picture"
expect 1 'is for notes of the note service' V storage cat --html tap.txt
echo "storage flows evernote session passed"
