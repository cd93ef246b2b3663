#!/bin/sh
# Closing pages end to end: a storage file's page stays as a closed
# document; an untitled copy asks (exit 2, nothing closed) until a flag
# answers; a script closes with "close". Then the crash backup: a closed
# pipe is no crash, a run killed by SIGSEGV while a text page is current
# leaves one backup of its text, and the next launch announces it once.
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
home=$2
rm -rf "$home"
V() { VELMORA_LOG=0 "$velmora" --home "$home" "$@"; }
fail() { echo "FAILED: $*"; exit 1; }
backups() { ls "$home/Documents" | grep -c '^backup_'; }

V launch >/dev/null || fail "first launch"
printf 'one\n' >"$home/note.source"
V storage put "$home/note.source" note.txt || fail "put"
V open note.txt >/dev/null || fail "open"
out=$(V close) || fail "close: $out"
[ "$out" = "closed 1: note.txt (kept)
shown 0: Untitled (start)" ] || fail "close printed: $out"
V closed | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} note.txt \(.*:/note.txt\)$' || fail "closed: $(V closed)"

V open note.txt --mode copy >/dev/null || fail "open a copy"
err=$(V close 2>&1 >/dev/null)
status=$?
[ $status -eq 2 ] || fail "an unanswered question exits 2, not $status"
echo "$err" | grep -q '^velmora: alert: Not saved: ' || fail "question: $err"
V launch | grep -q '^\* 1: ' || fail "the copy's page stayed"
out=$(V close --save-as Kept/copy.txt 2>&1)
[ $? -ne 0 ] || fail "a missing folder is refused"
out=$(V close --save-as copy.txt) || fail "close --save-as: $out"
echo "$out" | grep -q '^closed 1: .* (deleted)$' || fail "close --save-as printed: $out"
V storage cat copy.txt | grep -q one || fail "the saved copy"

V open note.txt >/dev/null || fail "open again"
printf 'close\n' | V run - || fail "run close"
V launch | grep -q 'note.txt' && fail "run close left the page"

# A closed pipe: no crash, no backup.
V open note.txt >/dev/null || fail "open for the pipe"
V launch | head -1 >/dev/null
[ "$(backups)" -eq 0 ] || fail "a closed pipe wrote a backup"

# A fatal signal while the text is edited.
printf 'type rescued text\nwait 0.5\nscreen\nwait 60\n' >"$home/crash.steps"
VELMORA_LOG=0 "$velmora" --home "$home" run "$home/crash.steps" >"$home/run.out" 2>&1 &
pid=$!
tries=0
until grep -q . "$home/run.out" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 600 ] || { kill $pid; fail "the run never came up"; }
    sleep 0.1
done
kill -SEGV $pid
wait $pid
status=$?
[ $status -eq 139 ] || fail "the run ended with $status, not by SIGSEGV"
[ "$(backups)" -eq 1 ] || fail "$(backups) backups"
name=$(ls "$home/Documents" | grep '^backup_')
echo "$name" | grep -Eq '^backup_[0-9]{4}(-[0-9]{1,2}){2}(_[0-9]{1,2}){1}(-[0-9]{1,2}){2}\.txt$' || fail "backup name $name"
grep -q 'rescued text' "$home/Documents/$name" || fail "backup text: $(cat "$home/Documents/$name")"
V launch | grep -q "^alert: Text rescued: .*\"$name\"" || fail "no announcement"
V launch | grep -q '^alert:' && fail "announced twice"
echo "closed, asked, rescued"
