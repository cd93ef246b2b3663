#!/bin/sh
# One velmora browse session on the local storage of a fresh home.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

docs=$home/Documents
mkdir -p "$docs/Notes"
for name in file10 File2 file9 report.txt .hidden Notes/a.txt; do printf x >"$docs/$name"; done
steps() { printf "$1" | V browse --script - ; }

# Dot files and the app's own Repository never show; names sort as people read numbers.
expect 0 '^File2 file9 file10 Notes/ report.txt $' sh -c "'$velmora' --home '$home' browse | tr '\n' ' '"
expect 0 '\{"detail":"","disclosure":true,"favourite":false,"selected":false,"title":"Notes"\}' V browse --json
# A folder row opens the folder's own screen; a file row is chosen.
expect 0 '"folder":"/Notes","name":"DXFolderViewControllerDidOpen"' steps 'tap-row Notes\nwait 1\ntap-row a.txt\n'
expect 0 '"file":"/Notes/a.txt","name":"DXFolderViewControllerDidSelectFileNotification"' steps 'tap-row Notes\nwait 1\ntap-row a.txt\n'
# Rename keeps the extension.
expect 0 '"file":"/summary.txt","name":"DXDidRenameFileNotification"' steps 'tap-item Edit\ntap-row report.txt\nfill summary\nalert 1\nwait 1\n'
# A file is never renamed onto a folder's name: the exists alert, the prompt again, cancelled.
out=$(steps 'tap-item Edit\ntap-row file9\nfill Notes\nalert 1\nwait 1\nalert 0\nalert 0\n' 2>&1) || { echo "FAILED: $out"; exit 1; }
case $out in *DXDidRenameFileNotification*) echo "FAILED: renamed onto a folder: $out"; exit 1;; esac
expect 0 '' steps 'tap-item Edit\ntap-item Add\nfill Drafts\nalert 1\nwait 1\n'
expect 0 '^Drafts/ File2 file9 file10 Notes/ summary.txt $' sh -c "'$velmora' --home '$home' browse | tr '\n' ' '"
expect 0 '^a.txt$' V browse /Notes
# Bad steps and paths: one line naming the step's line, exit 1.
expect 1 '^velmora: line 2: ' steps 'tap-row Notes\njump high\n'
expect 1 '^velmora: line 2: no row titled "none.txt"' steps 'wait 0\ntap-row none.txt\n'
expect 1 '^velmora: error 9: ' V browse /Nowhere
expect 1 'unknown storage' V browse --storage floppy
echo "browse session passed"
