#!/bin/sh
# Save As from the page overview on a tablet, with the overview scrolled:
# enough pages that the grid scrolls to the current (last) page, which is
# an unsaved text; closing it there and answering Save shows the save panel
# as the root's popover, pointing at that page's cell where it is on screen,
# and the file is saved in the chosen folder.
# Arguments: the velmora program, a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
expect 0 '' V storage mkdir Letters
# With the start page and the new one, seven rows of six cells: taller than
# the tablet's screen. The new page follows the last one, shown first.
i=1
while [ $i -le 36 ]; do
    printf 'page %s\n' $i >"$home/Documents/page$i.txt"
    expect 0 '' V pages add page$i.txt
    i=$((i + 1))
done
expect 0 'popover: DXSaveFileViewController 420x700 at "Untitled 1 \. unsaved \. current page", arrow (up|down), themed' \
  sh -c "printf 'open page36.txt\nwait 1\ntap New Page\ntap Edit\ntype Dear grid\nkey cmd+w\nwait 3\ntap Overview\nwait 1\ntap Close page . Untitled 1 . unsaved\nalert 1\nwait 1\nscreen\ntap-row #0\nwait 0.5\ntap-row Letters\nwait 0.5\ntap-tool Save As\nfill Grid note\nalert 1\nwait 2\n' | '$velmora' --home '$home' run --device tablet -"
grep -q 'Dear grid' "$home/Documents/Letters/Grid note.txt" 2>/dev/null ||
  { echo "FAILED: no saved file: $(ls -R "$home/Documents")"; exit 1; }
echo "tablet overview save-as session passed"
