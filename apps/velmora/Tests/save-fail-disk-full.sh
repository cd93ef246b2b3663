#!/bin/sh
# A full disk under the home (a small tmpfs mounted on it, filled up): a run
# that opens a file of Documents, types a line and saves is told so by an
# alert and keeps the line on its page; once there is room again, the next
# save writes it (store and file). A run that ends while the disk is still
# full says on stderr that its changes are lost and exits 1. "close" on the
# full disk prints no "closed" line, exits 1, and the page is still there
# afterwards. Needs root for the mount (skipped, exit 77, without it).
# usage: save-fail-disk-full.sh VELMORA HOME
set -u
velmora=$1
home=$2
. "$(dirname "$0")/missing-texts.sh"
fail() { echo "FAILED: $*"; missingTextsCheck 1; }
cleanup() {
    status=$?
    umount "$home" 2>/dev/null
    rm -rf "$home" "$home".*
    missingTextsCheck $status
}
umount "$home" 2>/dev/null
rm -rf "$home" "$home".*
mkdir -p "$home"
if ! mount -t tmpfs -o size=8m,mode=0700 tmpfs "$home" 2>/dev/null; then
    echo "skipped: mounting a small file system needs root"
    exit 77
fi
trap cleanup EXIT
V() { VELMORA_LOG=0 "$velmora" --home "$home" "$@"; }
fillDisk() { dd if=/dev/zero of="$home/filler" bs=64k 2>/dev/null; sync; }
freeDisk() { rm -f "$home/filler"; }

V launch >/dev/null || fail "first launch"
printf 'first line\n' >"$home.source"
V storage put "$home.source" f.txt || fail "put"

# Full while the run opens, types and saves; room again before its second save.
fillDisk
cat >"$home.steps" <<EOF
open f.txt
tap Edit
caret end
type second line
save
wait 3
screen
touch $home.asked
wait-for-file $home.room 60
alert 0
save
wait 3
quit
EOF
V run "$home.steps" >"$home.out" 2>"$home.err" &
run=$!
tries=0
until [ -e "$home.asked" ]; do
    tries=$((tries + 1))
    kill -0 $run 2>/dev/null || break
    [ $tries -lt 1200 ] || { kill $run; fail "the run never came to its question"; }
    sleep 0.1
done
freeDisk
touch "$home.room"
wait $run || fail "the run after room came back (exit $?): $(cat "$home.err")"
grep -q '^alert: Document error: The changes could not be saved to On My Device (.*full.*)\. They stay on this page' "$home.out" ||
    fail "no alert about the failed save: $(grep '^alert' "$home.out")"
V pages | grep -q '^1	f.txt	' || fail "the opened page is not kept: $(V pages)"
V storage cat f.txt | grep -q 'second line' || fail "the file lacks the typed line: $(V storage cat f.txt)"
V pages | grep -q '^1	f.txt	.*	clean	' || fail "written, yet not clean: $(V pages)"

# Still full when the run ends: it says so and fails; nothing claims success.
fillDisk
out=$(printf 'tap Edit\ncaret end\ntype lost line\nsave\nwait 3\nscreen\nquit\n' | V run - 2>"$home.err")
status=$?
[ $status -ne 0 ] || fail "a run whose save failed to the end exited 0"
grep -q '^velmora: the changes of this run could not be saved (.*full.*)' "$home.err" || fail "stderr: $(cat "$home.err")"
echo "$out" | grep -q '^alert: Document error: The changes could not be saved to On My Device' || fail "no alert: $out"

# Closing on the full disk: no "closed" line, exit 1, the page still there.
out=$(V close 1 --save-as copy.txt 2>"$home.err")
status=$?
[ $status -ne 0 ] || fail "close on a full disk exited 0: $out"
echo "$out" | grep -q '^closed' && fail "close reported a close that was not stored: $out"
grep -q '^velmora: close: the page stays open: the document store could not save its closing (.*full.*)' "$home.err" ||
    fail "close's stderr: $(cat "$home.err")"
freeDisk
V pages | grep -q '^1	f.txt	' || fail "the page went: $(V pages)"
V storage ls | grep -q '^copy.txt$' && fail "copy.txt was written on a full disk"
echo "disk full: told, kept, written once there was room"
