#!/bin/sh
# No command lifts the app lock or reaches behind it: with the app locked,
# every command that opens, shows, changes, discards or exports something
# (in an app run or on the store directly) is refused with the lock's one
# line, prints no document text, and leaves the lock up and the pages and
# files as they were. Only the PIN on the lock screen opens it.
# Arguments: the velmora program and a scratch folder.
. "$(dirname "$0")/scratch-config-session.sh"

secret='Velvet harbour lantern'
expect 0 '' V launch
printf '%s\n' "$secret" >"$home/Documents/secret.txt"
printf 'Other words\n' >"$home/Documents/other.txt"
printf 'Handed words\n' >"$scratch/handed.txt"
expect 0 '' runSteps 'open secret.txt\nopen other.txt\nquit\n'
id=$(V widget documents --json | python3 -c "import json,sys; print([d['identifier'] for d in json.load(sys.stdin) if d['displayString']=='secret.txt'][0])") ||
    { echo "FAILED: the widget offers no secret.txt"; exit 1; }
expect 0 '' V widget add --document "$id"
pagesBefore=$(V pages)
expectIn 0 '^PIN set$' '4826\n4826\n' V lock set-pin

# What the lock must keep as it is: the user's files and the store.
# The stores are compared through the pages they hold once the lock is open.
fingerprint() { (cd "$home/Documents" && find . -type f ! -path './Repository/*' | sort | xargs sha256sum); }
filesBefore=$(fingerprint)
expect 0 '^locked$' V launch

lockLine='the app is locked: enter the PIN on the lock screen first'
spotlightID='org.velmora.pindle.local.Device//secret.txt'
# One command a line; "-" feeds stdin from /dev/null.
while IFS= read -r command; do
    [ -z "$command" ] && continue
    out=$(eval "V $command" </dev/null 2>&1)
    status=$?
    if [ "$status" = 0 ] || ! printf '%s\n' "$out" | grep -q "$lockLine"; then
        echo "FAILED: '$command' was not refused by the lock (exit $status):"
        printf '%s\n' "$out"
        exit 1
    fi
    if printf '%s\n' "$out" | grep -q "Velvet\|Other words\|Handed words"; then
        echo "FAILED: '$command' printed a document's text behind the lock:"
        printf '%s\n' "$out"
        exit 1
    fi
    out=$(V launch 2>&1)
    [ "$out" = "locked" ] || { echo "FAILED: after '$command' a launch printed: $out"; exit 1; }
done <<COMMANDS
open secret.txt
open no-such-file.txt
open secret.txt --mode preview
sync
shortcut new
shortcut paste
shortcut favourites
shortcut recent
url 'velmora://x-callback-url/create?text=Mole'
url 'velmora://x-callback-url/append?text=Mole'
url 'velmora://create?text=Mole'
inbox '$scratch/handed.txt'
pages
pages add secret.txt
pages rm 1 --discard
closed
close --discard
close 1 --discard
saveas 1 copy.txt
overview
overview move 1 2
compare 1 2
compare --files secret.txt other.txt
share menu secret.txt
share copy secret.txt
share export secret.txt --format html --dest out.html
share mail secret.txt --as text --result sent
share print secret.txt --result printed
spotlight open $spotlightID
widget tap
preview secret.txt
import '$scratch/handed.txt'
COMMANDS

[ "$(fingerprint)" = "$filesBefore" ] || { echo "FAILED: the files changed behind the lock"; fingerprint; exit 1; }
[ ! -e "$home/Documents/Inbox/handed.txt" ] || { echo "FAILED: the handed file was placed behind the lock"; exit 1; }
# The PIN on the lock screen opens it; the pages are those of before.
expect 0 'VLNTextView' runSteps 'tap 4\ntap 8\ntap 2\ntap 6\nwait 1\nscreen\n'
[ "$(V pages)" = "$pagesBefore" ] || { echo "FAILED: the pages changed behind the lock:"; V pages; exit 1; }
expect 0 "$secret" V open secret.txt
echo "lock commands session passed"
