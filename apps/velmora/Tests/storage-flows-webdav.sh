#!/bin/sh
# A server storage inside app runs, against a fresh Apache (started by
# velmora-dav-serve): WebDAV over HTTP, or ownCloud's layout over HTTPS with a
# test authority the runs are told to trust (--cacert). Each step is one
# `velmora run` on the same home, with nothing faked inside the app. The open
# panel's row shows the login form; once connected the file opens on a page,
# the typed text reaches the server when the editing ends. A copy changed on
# the server meanwhile gives the question and is never overwritten unasked:
# Save As keeps both, Overwrite replaces it. Save As and Export of a new page
# write to the server through the save panel.
# Arguments: the velmora program, a home folder, a file (unused), the storage
# (webdav or owncloud).
. "$(dirname "$0")/session-expect.sh"
command -v curl >/dev/null 2>&1 || { echo "curl is missing: skipped"; exit 77; }
kind=${4:-webdav}
case $kind in
webdav) row=WebDAV server=$DAV_URL files=$DAV_URL trust= shownPath=webdav://dav/Notes ;;
owncloud) row=ownCloud server=$CLOUD_URL files=${CLOUD_URL}remote.php/webdav/ trust="--cacert $DAV_CA" shownPath=owncloud://cloud/remote.php/webdav/Notes ;;
*) echo "FAILED: unknown storage $kind"; exit 1 ;;
esac
mkdir -p "$home"
# The files are made and changed through the server, as another client would.
dav() { curl -sf ${DAV_CA:+--cacert "$DAV_CA"} -u "ann:$DAV_PASSWORD" "$@"; }
dav -X MKCOL "${files}Notes/" >/dev/null || { echo "FAILED: MKCOL"; exit 1; }
printf 'Server text\n' | dav -T - "${files}Notes/memo.txt" >/dev/null || { echo "FAILED: PUT"; exit 1; }
serverHas() { dav "${files}Notes/$1"; }

# run NAME STEPS: one app run of these steps (printf escapes); its output is kept.
run() {
    printf "$2" >"$home.$1.steps"
    expect 0 '' V run $trust "$home.$1.steps"
}

signIn="tap Open\nwait 1\ntap-row $row\nwait 1\nerase-field server\ntype-field server $server\ntype-field user ann\ntype-field password $DAV_PASSWORD\ntap-row Connect\n"
# The certificate is always checked: without the test authority the sign-in fails.
if [ -n "$trust" ]; then
    printf "${signIn}wait 2\nscreen\n" >"$home.untrusted.steps"
    expect 0 '^alert: Error: Signing in failed' V run "$home.untrusted.steps"
    expect 0 "^owncloud owncloud .* closed$" V accounts list
fi

# Sign in from the open panel (the form puts "https://" in the empty server field).
run open "${signIn}tap-row Notes\ntap-row memo.txt\ntap-tool Open\nwait 1\ntap Edit\ncaret end\ntype Typed in the app\nbar tap close\nwait 3\n"
serverHas memo.txt | grep -q 'Typed in the app' || { echo "FAILED: the server does not hold the typed text: $(serverHas memo.txt)"; exit 1; }
expect 0 "page 1 of 2: memo.txt \\(text, $shownPath/memo.txt\\)" V launch

# Another client writes while the next run edits the page: after the run's
# own check at its start and before the end of the editing. The two take
# turns through files, however slow a loaded machine makes either side: the
# run signs once the page is edited (the start's check has settled by then),
# the writer answers once the server holds its text, and the run ends the
# editing over 5 s after its first check, so the end asks the server again.
# The end of the editing asks, and nothing is overwritten unasked.
changeDuringNextRun() {
    rm -f "$home.editing" "$home.written"
    (
        untilFile "$home.editing"
        printf '%s\n' "$1" | dav -T - "${files}Notes/memo.txt" >/dev/null || { echo "FAILED: the other client's PUT"; exit 1; }
        touch "$home.written"
    ) &
    writer=$!
}
edit="tap Edit\ncaret end\ntype  %s\nwait 2.5\ntouch $home.editing\nwait-for-file $home.written 120\nwait 5.5\nbar tap close\nwait 3\nscreen\n"

# Save As keeps both texts.
changeDuringNextRun "Other client"
run conflictSaveAs "$(printf "$edit" 'Second edit')\nalert 2\nwait 2\ntap-row $row\ntap-row Notes\nwait 1\ntap-tool Save As\nwait 1\nfill Mine\nalert 1\nwait 3\n"
wait $writer
printf '%s\n' "$out" | grep -q '^alert: File changed elsewhere' || { echo "FAILED: no question: $out"; exit 1; }
[ "$(serverHas memo.txt)" = "Other client" ] || { echo "FAILED: the other client's text was overwritten: $(serverHas memo.txt)"; exit 1; }
serverHas Mine.txt | grep -q 'Second edit' || { echo "FAILED: Save As did not write the edit: $(serverHas Mine.txt)"; exit 1; }

# Overwrite, asked for, replaces the other client's text with ours.
# Save As bound that page to the new file: the server's file opens again (the account is kept).
run reopen "tap Open\nwait 1\ntap-row $row\ntap-row Notes\ntap-row memo.txt\ntap-tool Open\nwait 1\n"
changeDuringNextRun "Other client again"
run conflictOverwrite "$(printf "$edit" 'Overwritten')\nalert 3\nwait 3\n"
wait $writer
printf '%s\n' "$out" | grep -q '^alert: File changed elsewhere' || { echo "FAILED: no question: $out"; exit 1; }
serverHas memo.txt | grep -q 'Overwritten' || { echo "FAILED: Overwrite did not write: $(serverHas memo.txt)"; exit 1; }

# A new page saved as a file on the server through the save panel.
run saveAs "tap New Page\ntap Edit\ntype Fresh page\nwait 2.5\nbar tap close\nkey shift+cmd+s\nwait 1\ntap-row $row\ntap-row Notes\nwait 1\ntap-tool Save As\nwait 1\nfill Fresh\nalert 1\nwait 3\n"
serverHas Fresh.txt | grep -q 'Fresh page' || { echo "FAILED: Save As did not reach the server: $(serverHas Fresh.txt)"; exit 1; }
# Export writes the page in another format to the server (the format question's button 2: HTML).
run export "key shift+cmd+e\nwait 1\nalert 2\nwait 1\ntap-row $row\ntap-row Notes\nwait 1\ntap-tool Save As\nwait 1\nfill Exported\nalert 1\nwait 3\n"
serverHas Exported.html | grep -q 'Fresh page' || { echo "FAILED: Export did not reach the server: $(serverHas Exported.html)"; exit 1; }
serverHas Exported.html | grep -qi '<html' || { echo "FAILED: the export is no HTML: $(serverHas Exported.html)"; exit 1; }
# sync asks the server about each bound page (the edited pages were all written back).
expect 0 '^[0-9]+: memo.txt unchanged$' V sync $trust
if [ -n "$trust" ]; then
    expect 1 '^[0-9]+: memo.txt failed: ' V sync
fi
checkNoPassword
echo "storage flows $kind session passed"
