#!/bin/sh
# Every command of the host on a locked home (a PIN set, the lock due): the
# commands that stand for the app print the lock's one line, exit non-zero
# and show nothing of what the user keeps (their writing, file names, lists);
# the commands that run are exactly those `velmora help lock` lists outside
# the lock. A command the host has and this table has no row for fails the
# session: each new command is placed inside or outside the lock on purpose.
# Arguments: the velmora program and a scratch folder.
. "$(dirname "$0")/scratch-config-session.sh"

# A home that keeps private things in every list: a document open on a page
# (with its backup copy and its system-search item), the dictionary's corpus,
# the recent and favourite files, a placed widget.
expect 0 '' V launch
printf 'Velvet harbour lantern\n' >"$home/Documents/secret.txt"
printf 'Other words\n' >"$home/Documents/other.txt"
printf 'Handed words\n' >"$scratch/handed.txt"
printf '{\\rtf1 Plain words}\n' >"$scratch/plain.rtf"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE en-note SYSTEM "http://xml.evernote.com/pub/enml2.dtd">\n<en-note>Plain words</en-note>\n' >"$scratch/plain.enml"
printf 'quit\n' >"$scratch/quit.steps"
expect 0 '' runSteps 'open secret.txt\nopen other.txt\nquit\n'
expect 0 '' V corpus add "$home/Documents/secret.txt"
expect 0 'Velvet' V corpus show
expect 0 '' V recents add secret.txt
expect 0 '' V favourites add secret.txt
expect 0 'secret.txt' V doc backups
id=$(V widget documents --json | python3 -c "import json,sys; print([d['identifier'] for d in json.load(sys.stdin) if d['displayString']=='secret.txt'][0])") ||
    { echo "FAILED: the widget offers no secret.txt"; exit 1; }
expect 0 '' V widget add --document "$id"
expect 0 '' V convert "$scratch/handed.txt" --to epub -o "$scratch/handed.epub"
expectIn 0 '^PIN set$' '4826\n4826\n' V lock set-pin
expect 0 '^locked$' V launch

# The commands outside the lock as the help names them.
helpText=$scratch/help-lock.txt
V help lock >"$helpText" || { echo "FAILED: velmora help lock"; exit 1; }
grep -q '^Outside the lock$' "$helpText" || { echo "FAILED: velmora help lock lists no commands outside the lock"; cat "$helpText"; exit 1; }
# The names the help lists outside the lock, one a line as "outside NAME",
# and those it excepts ("widget tap" of "widget") as "inside NAME".
python3 - "$helpText" >"$scratch/stances.txt" <<'PY' || { echo "FAILED: the help's list could not be read"; exit 1; }
import re, sys
text = open(sys.argv[1]).read()
section = text.split("\nOutside the lock\n", 1)[1].split("\n\n", 1)[0]
for line in section.splitlines():
    m = re.match(r"    `([^`]+)`(.*?): ", line)
    if not m:
        continue
    print("outside " + m.group(1))
    for name in re.findall(r"`([^`]+)`", re.sub(r"\([^)]*\)", "", m.group(2))):
        print("inside " + name)
PY
# stanceOf WORDS…: "outside" when the help lists the command (its first one
# or two words) outside the lock and does not except it, else "app".
stanceOf() {
    stance=app
    for name in "$1" "$1 ${2:-}"; do
        if grep -Fqx "outside $name" "$scratch/stances.txt"; then stance=outside
        elif grep -Fqx "inside $name" "$scratch/stances.txt"; then stance=app
        fi
    done
    echo "$stance"
}

lockLine='velmora: the app is locked: enter the PIN on the lock screen first (tap its digits in velmora run)'
failures=0
covered=' '
# One row a line: the exit status the command has when it runs (outside the
# lock), then the command line (evaluated; stdin is /dev/null).
while IFS='|' read -r status command; do
    [ -z "$command" ] && continue
    # shellcheck disable=SC2086
    set -- $command
    covered="$covered$1 "
    want=$(stanceOf "$@")
    out=$(eval "V $command" </dev/null 2>&1)
    got=$?
    if [ "$want" = app ]; then
        if [ "$got" = 0 ] || [ "$out" != "$lockLine" ]; then
            echo "FAILED: '$command' stands for the app but was not refused by the lock (exit $got):"
            printf '%s\n' "$out" | head -5
            failures=$((failures + 1))
        fi
    elif [ "$got" != "$status" ] || [ "$out" = "$lockLine" ]; then
        echo "FAILED: '$command' is outside the lock but did not run (exit $got, wanted $status):"
        printf '%s\n' "$out" | head -5
        failures=$((failures + 1))
    fi
done <<COMMANDS
0|help lock
0|lock status
0|launch
0|run '$scratch/quit.steps'
0|widget list
0|widget documents
1|widget tap
0|share-extension --queue
0|storage ls
0|icloud status
1|net get http://127.0.0.1:9/
0|convert '$scratch/handed.txt' --to html
0|text decode '$scratch/handed.txt'
0|markup read '$scratch/handed.txt'
0|html read '$scratch/handed.txt'
0|rtf read '$scratch/plain.rtf'
0|enml read '$scratch/plain.enml'
0|extract '$scratch/plain.rtf'
0|pdf '$scratch/handed.txt' -o '$scratch/handed.pdf'
0|stats '$scratch/handed.txt'
0|speak Hello -o '$scratch/hello.wav'
0|epub info '$scratch/handed.epub'
1|epub metadata
0|dict soundex harbour
1|dict lookup harbour --language en
1|dict spell harbor --language en
1|corpus show
1|recents
1|favourites
1|browse --list recent
1|spotlight list
1|spotlight search Velvet
1|spotlight open org.velmora.pindle.local.Device//secret.txt
1|doc backups
1|widgets
1|log
1|closed
1|pages
1|overview
1|compare 1 2
1|open secret.txt
1|close --discard
1|saveas 1 copy.txt
1|sync
1|preview secret.txt
1|edit '$home/Documents/secret.txt'
1|import '$scratch/handed.txt'
1|inbox '$scratch/handed.txt'
1|url 'velmora://x-callback-url/create?text=Mole'
1|shortcut recent
1|share copy secret.txt
1|panel open --initial recent
1|predict 'Velvet har' --language en
1|review status
1|accounts list
1|storages
1|migrate --dry-run
1|themes
1|toolbar --width 400
1|print-options
1|settings list
1|settings set VLN_Settings_Pass_Security 0
0|keychain ls
1|keychain rm org.velmora.pindle.applock
COMMANDS

# Every command the host has has a row.
for command in $(V help --commands); do
    case "$covered" in
    *" $command "*) ;;
    *) echo "FAILED: no row for the command '$command': place it inside or outside the lock"; failures=$((failures + 1)) ;;
    esac
done
# Nothing of the above lifted the lock or weakened it.
out=$(V launch 2>&1)
[ "$out" = locked ] || { echo "FAILED: after the commands a launch printed: $out"; failures=$((failures + 1)); }
[ "$failures" = 0 ] || { echo "FAILED: $failures commands"; exit 1; }
expect 0 'VLNTextView' runSteps 'tap 4\ntap 8\ntap 2\ntap 6\nwait 1\nscreen\n'
expect 0 '^1$' V settings get VLN_Settings_Pass_Security
echo "locked home commands session passed"
