#!/bin/sh
# Another program saves a file open on a page a second before the editing
# ends, within seconds of the app's last look at the file (the look made at
# opening is trusted that long): the end of the editing asks "File changed
# elsewhere" and the other program's version stays. Once for a file of
# Documents (the local storage), once for a file picked in iCloud Drive.
# Arguments: the velmora program, a home folder, a file (unused).
. "$(dirname "$0")/session-expect.sh"
drive="$home.drive/com~apple~CloudDocs"
rm -rf "$home.drive"
mkdir -p "$home/Documents" "$drive"

# run NAME STEPS: one app run of these steps (printf escapes); its output is in $out.
run() {
    printf "$2" >"$home.$1.steps"
    out=$(V run "$home.$1.steps" 2>&1) || { echo "FAILED: run $1:"; printf '%s\n' "$out"; exit 1; }
}
# otherProgramSaves FILE: once the run signs that it edits, writes "their
# version" over FILE as editors do (a new file renamed over it) and signs back.
otherProgramSaves() {
    rm -f "$home.editing" "$home.written"
    (
        untilFile "$home.editing"
        printf 'their version\n' >"$1.saving" && mv "$1.saving" "$1"
        touch "$home.written"
    ) &
    writer=$!
}
# checkKept NAME FILE: the run asked, and FILE holds the other program's version.
checkKept() {
    wait $writer
    printf '%s\n' "$out" | grep -q '^alert: File changed elsewhere' || { echo "FAILED: $1: no question:"; printf '%s\n' "$out"; exit 1; }
    [ "$(cat "$2")" = "their version" ] || { echo "FAILED: $1: the other version was overwritten: $(cat "$2")"; exit 1; }
}
edit="tap Edit\ncaret end\ntype  and mine\ntouch $home.editing\nwait-for-file $home.written 60\nwait 1\nbar tap close\nwait 2\nscreen\n"

printf 'first version\n' >"$home/Documents/note.txt"
otherProgramSaves "$home/Documents/note.txt"
# Rows of the storage list: favourites #0, recent items #1, this device #2.
run documents "tap Open\nwait 1\ntap-row #2\nwait 1\ntap-row note.txt\ntap-tool Open\nwait 1\n$edit"
checkKept documents "$home/Documents/note.txt"

printf 'first version\n' >"$drive/Picked.txt"
otherProgramSaves "$drive/Picked.txt"
# The picked file is edited itself: the open question's button 1.
run drive "tap Open\nwait 1\ntap-row iCloud Drive\nwait 1\npick $drive/Picked.txt\nwait 1\nalert 1\nwait 1\n$edit"
checkKept drive "$drive/Picked.txt"
[ "$(ls -A "$drive")" = "Picked.txt" ] || { echo "FAILED: the drive holds more than the file: $(ls -A "$drive")"; exit 1; }
echo "changed elsewhere session passed"
