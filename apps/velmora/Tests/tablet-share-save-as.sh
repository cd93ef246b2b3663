#!/bin/sh
# Save As from the share menu on a tablet, as on a phone: the save panel takes
# the menu's place in the popover; once the file is written the popover is
# gone and the page is bound to the new file, so that its next save goes there.
# Arguments: the velmora program, a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
expect 0 '' V storage mkdir Letters

# saveAs DEVICE TEXT NAME: a new page of TEXT saved as Letters/NAME through
# the share menu's Save As, then edited and saved again, in one run.
saveAs() {
    printf "tap New Page\ntap Edit\ntype $2\nkey cmd+w\nwait 1\ntap Share\nwait 1\ntap-row Save As\nwait 1\nscreen\ntap-row #0\nwait 0.5\ntap-row Letters\nwait 0.5\ntap-tool Save As\nfill $3\nalert 1\nwait 4\nscreen\ntap Edit\ntype , again\nkey cmd+w\nsave\nwait 2\n" |
      "$velmora" --home "$home" run --device "$1" -
}

out=$(saveAs tablet 'Dear pad' 'Pad note' 2>&1) || { echo "FAILED: Save As on the tablet: $out"; exit 1; }
# The first screen shows the panel in the menu's popover, the second nothing of either.
[ "$(printf '%s\n' "$out" | grep -c '^popover: DXSaveFileViewController 420x700 at "Share"')" -eq 1 ] ||
  { echo "FAILED: the save panel was not the menu's popover, or it stayed after saving: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^presented:' && { echo "FAILED: something stayed presented: $out"; exit 1; }
expect 0 '^1	Pad note\.txt	DXStorageTypeLocal	Letters/Pad note\.txt	' V pages
grep -q 'Dear pad, again' "$home/Documents/Letters/Pad note.txt" ||
  { echo "FAILED: the next save did not reach the saved file: $(cat "$home/Documents/Letters/Pad note.txt")"; exit 1; }

# The same on a phone.
out=$(saveAs phone 'Dear phone' 'Phone note' 2>&1) || { echo "FAILED: Save As on the phone: $out"; exit 1; }
# The first screen shows the panel presented on the menu, the second neither.
[ "$(printf '%s\n' "$out" | grep -c '^presented: DXSaveFileViewController$')" -eq 1 ] ||
  { echo "FAILED: the phone's panel did not show, or it stayed after saving: $out"; exit 1; }
printf '%s\n' "$out" | sed -n '/^<UIWindow/h; /^<UIWindow/!H; ${x;p;}' | grep -q '^presented:' &&
  { echo "FAILED: the phone's menu stayed up: $out"; exit 1; }
expect 0 '	Phone note\.txt	DXStorageTypeLocal	Letters/Phone note\.txt	' V pages
grep -q 'Dear phone, again' "$home/Documents/Letters/Phone note.txt" ||
  { echo "FAILED: the phone's next save did not reach the saved file"; exit 1; }
echo "tablet share save-as session passed"
