#!/bin/sh
# iCloud Drive inside app runs: the drive is a folder of the machine, and its
# picker is answered with `pick PATH` (the folder a copy goes to, or the file
# to open). Save As of a new page and Export put files there through the save
# panel; the saved file opens again from the open panel, and the editing
# reaches it when it ends. Each step is one `velmora run` on the same home.
# Arguments: the velmora program, a home folder, a file (unused).
. "$(dirname "$0")/session-expect.sh"
drive="$home.drive/com~apple~CloudDocs"
rm -rf "$home.drive"
mkdir -p "$home" "$drive"

# run NAME STEPS: one app run of these steps (printf escapes); its output is kept.
run() {
    printf "$2" >"$home.$1.steps"
    expect 0 '' V run "$home.$1.steps"
}
# driveHas FILE TEXT: the drive's FILE holds TEXT.
driveHas() {
    grep -q "$2" "$drive/$1" 2>/dev/null || { echo "FAILED: $1 in the drive does not hold \"$2\": $(cat "$drive/$1" 2>&1)"; exit 1; }
}

# Save As of a new page: the name is asked first, then the picker takes the folder.
run saveAs "tap New Page\ntap Edit\ntype Fresh page\nwait 2.5\nbar tap close\nkey shift+cmd+s\nwait 1\ntap-row iCloud Drive\nwait 1\nfill Drive\nalert 1\nwait 1\npick $drive\nwait 2\n"
driveHas Drive.txt 'Fresh page'

# The file opens from the open panel (edited itself: the question's button 1),
# the editing reaches it, and Export writes it as HTML (the format question's button 2).
run openEditExport "tap Open\nwait 1\ntap-row iCloud Drive\nwait 1\npick $drive/Drive.txt\nwait 2\nalert 1\nwait 2\ntap Edit\ncaret end\ntype  and more\nbar tap close\nwait 3\nkey shift+cmd+e\nwait 1\nalert 2\nwait 1\ntap-row iCloud Drive\nwait 1\nfill Exported\nalert 1\nwait 1\npick $drive\nwait 2\n"
driveHas Drive.txt 'Fresh page and more'
driveHas Exported.html 'Fresh page and more'
grep -qi '<html' "$drive/Exported.html" || { echo "FAILED: the export is no HTML"; exit 1; }
# The drive never gets the panel's temporary copies.
[ "$(ls "$drive" | wc -l)" -eq 2 ] || { echo "FAILED: the drive holds more than the two files: $(ls "$drive")"; exit 1; }
echo "storage flows icloud session passed"
