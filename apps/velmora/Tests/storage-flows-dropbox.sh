#!/bin/sh
# Sign-in from the panels against the Dropbox fake (started by
# velmora-dropbox-serve): the save panel shows the closed Dropbox's sign-in
# page, the redirect comes back, the file is saved; the open panel then
# opens it with its bytes.
# Arguments: the velmora program, a home folder, a local file to save.
. "$(dirname "$0")/session-expect.sh"
. "$(dirname "$0")/storage-flows-signin.sh"
command -v curl >/dev/null 2>&1 || { echo "curl is missing: skipped"; exit 77; }
bytes=$(wc -c <"$sample" | tr -d ' ')

printf 'tap-row Dropbox\nwait 2\ntap-tool Save As\nalert 1\nwait 2\n' >"$home.save-steps"
signInPanel "$home.save-steps" save --name Report --ext txt --from "$sample" --endpoint "dropbox=$DROPBOX_URL" ||
    { echo "FAILED: the save panel's sign-in (exit $?)"; echo "$panelOut"; echo "$panelErr"; exit 1; }
printf '%s\n' "$panelOut" | grep -q "^SAVED /Report.txt $bytes\$" || { echo "FAILED: not saved: $panelOut $panelErr"; exit 1; }
expect 0 "^dropbox dropbox .* open$" V accounts list
expect 0 "^/Report.txt EditOriginalFile None $bytes\$" sh -c \
    "printf 'tap-row Dropbox\nwait 2\ntap-row Report.txt\ntap-tool Open\nwait 1\n' | '$velmora' --home '$home' panel open --script - -o '$home/back.txt'"
expect 0 '' cmp "$home/back.txt" "$sample"
echo "storage flows dropbox session passed"
