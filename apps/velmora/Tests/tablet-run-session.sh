#!/bin/sh
# App runs played on a tablet (--device tablet), against the same runs on a
# phone: the root's popovers at their toolbar buttons, the key commands that
# close the panels they opened, Save As from closing an unsaved page in the
# root's popover, the toolbar off while a text is edited, a popover giving
# way when editing begins, the quick-controls button closing an open panel,
# and the phone edition's notice on a tablet.
# Arguments: the velmora program, a home folder.
# The shared checks take a sample file as well; these runs need none.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"
tablet() { printf "$1" | "$velmora" --home "$home" run --device tablet -; }
phone() { printf "$1" | "$velmora" --home "$home" run -; }

expect 0 '' V launch
expect 0 '' V storage mkdir Letters
# A page that can be shared, saved and edited.
expect 0 '' tablet 'tap New Page\nwait 1\n'

# Each button's popover points at it, drawn with the theme's arrow; one at a time.
expect 0 'popover: VLNSettingsListController 420x700 at "Settings", arrow down, themed' tablet 'tap Settings\nwait 1\nscreen\n'
expect 0 'popover: VLNShareViewController 420x700 at "Share", arrow down, themed' tablet 'tap Settings\nwait 1\ntap Share\nwait 1\nscreen\n'
# The open panel's own key closes it again on a tablet: no popover is left.
expect 0 'popover: DXOpenFileViewController 420x700 at "Open", arrow down, themed' tablet 'key cmd+o\nwait 1\nscreen\n'
out=$(tablet 'key cmd+o\nwait 1\nkey cmd+o\nwait 1\nscreen\n' 2>&1) || { echo "FAILED: cmd+o twice on a tablet: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^popover:' && { echo "FAILED: the open panel stayed up after its key: $out"; exit 1; }
# On a phone nothing of the root's keys is offered while the panel is up.
expect 1 'no command takes key cmd\+o' phone 'key cmd+o\nwait 1\nkey cmd+o\n'

# Editing on a tablet turns the toolbar off, and a popover of the root gives way to the keyboard.
out=$(tablet 'tap Settings\nwait 1\nkey cmd+e\nwait 1\nscreen\n' 2>&1) || { echo "FAILED: editing under the settings: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^toolbar: off$' || { echo "FAILED: the toolbar takes touches while editing: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^popover:' && { echo "FAILED: the settings popover stayed over the keyboard: $out"; exit 1; }
out=$(tablet 'tap Edit\nwait 1\nkey cmd+w\nwait 1\nscreen\n' 2>&1) || { echo "FAILED: editing ended: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^toolbar: off$' && { echo "FAILED: the toolbar stayed off after editing: $out"; exit 1; }
out=$(phone 'tap Edit\nwait 1\nscreen\n' 2>&1) || { echo "FAILED: editing on a phone: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^toolbar: off$' && { echo "FAILED: the phone's toolbar went off: $out"; exit 1; }

# The quick-controls button closes the open panel before the row comes.
out=$(tablet 'tap Edit\ntype x\nbar tap magic\nwait 0.5\ndump bar\nbar tap quick\nwait 1\ndump bar\n' 2>&1) || { echo "FAILED: quick controls: $out"; exit 1; }
[ "$(printf '%s\n' "$out" | grep -c '"popover": {')" -eq 1 ] || { echo "FAILED: the magic panel did not open: $out"; exit 1; }
printf '%s\n' "$out" | tail -n +2 | sed -n '/"popover": {/,$p' | grep -q '"popover": null' || { echo "FAILED: the panel stayed open under the quick controls: $out"; exit 1; }

# Closing the unsaved page and answering Save: the save panel is the root's
# popover at the Share button; the file is saved in the chosen folder.
expect 0 'popover: DXSaveFileViewController 420x700 at "Share", arrow down, themed' \
  tablet 'tap Edit\ntype Dear pad\nkey cmd+w\nwait 3\nclose\nwait 1\nalert 1\nwait 1\nscreen\ntap-row #0\nwait 0.5\ntap-row Letters\nwait 0.5\ntap-tool Save As\nfill Pad note\nalert 1\nwait 2\n'
[ -f "$home/Documents/Letters/Pad note.txt" ] || { echo "FAILED: no saved file: $(ls -R "$home/Documents")"; exit 1; }

# The phone edition on a tablet tells of the tablet edition at its start; a tablet does not.
expect 0 '^alert: A version for the iPad: ' sh -c "printf 'screen\n' | '$velmora' --home '$home' run --device phone-on-tablet -"
out=$(tablet 'screen\n' 2>&1)
printf '%s\n' "$out" | grep -q '^alert: A version for the iPad' && { echo "FAILED: a tablet got the phone edition's notice"; exit 1; }
echo "tablet run session passed"
