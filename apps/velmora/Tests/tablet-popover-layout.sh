#!/bin/sh
# The settings and the share menu in the tablet's popover are laid out at the
# popover's size (420 x 700, not the window's 1024 x 1366), so they know that
# they do not fill the window: the settings show no Done and the menu no
# Cancel (a tap outside closes them). On a phone, where they fill the window,
# both keep their way out, and the settings' Done closes them.
# Arguments: the velmora program, a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"
tablet() { printf "$1" | "$velmora" --home "$home" run --device tablet -; }
phone() { printf "$1" | "$velmora" --home "$home" run -; }

expect 0 '' V launch

# screen: the popover's content view and the table inside it, with their frames.
contentOf() { printf '%s\n' "$1" | grep -A1 'UILayoutContainerView' | grep -v '^--$'; }

for button in Settings Share; do
    out=$(tablet "tap New Page\nwait 1\ntap $button\nwait 1\nscreen\n" 2>&1) || { echo "FAILED: the $button popover: $out"; exit 1; }
    printf '%s\n' "$out" | grep -q "^popover: .* 420x700 at \"$button\"" || { echo "FAILED: no $button popover: $out"; exit 1; }
    content=$(contentOf "$out")
    printf '%s\n' "$content" | grep -q 'UITableView: #[0-9]*; frame = (0 0; 420 700)' ||
      { echo "FAILED: the $button table is not laid out at the popover's size:"; printf '%s\n' "$content"; exit 1; }
done

# No Done in the settings' popover, no Cancel in the menu's.
expect 1 'the navigation bar shows no item "Done"' tablet 'tap Settings\nwait 1\ntap-item Done\n'
expect 1 'the navigation bar shows no item "Cancel"' tablet 'tap New Page\nwait 1\ntap Share\nwait 1\ntap-item Cancel\n'
# On a phone the settings fill the window: Done is there and closes them.
out=$(phone 'tap Settings\nwait 1\nscreen\n' 2>&1) || { echo "FAILED: the phone's settings: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^presented: VLNSettingsListController$' || { echo "FAILED: no settings on the phone: $out"; exit 1; }
printf '%s\n' "$out" | grep -q 'UITableView: #[0-9]*; frame = (0 0; 375 667)' || { echo "FAILED: the phone's settings do not fill it: $out"; exit 1; }
out=$(phone 'tap Settings\nwait 1\ntap-item Done\nwait 1\nscreen\n' 2>&1) || { echo "FAILED: Done on the phone: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^presented:' && { echo "FAILED: the phone's Done left the settings up: $out"; exit 1; }
# And the phone's share menu keeps its Cancel, which closes it.
out=$(phone 'tap New Page\nwait 1\ntap Share\nwait 1\ntap-item Cancel\nwait 1\nscreen\n' 2>&1) || { echo "FAILED: Cancel on the phone's menu: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^presented:' && { echo "FAILED: the phone's Cancel left the menu up: $out"; exit 1; }
echo "tablet popover layout session passed"
