#!/bin/sh
# The settings screen in an app run shows its rows in a table: a value
# list's choice, a toggle's switch and a toggle row's tap change the
# settings as the screen does, dependent settings following.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
settings='tap Settings\nwait 0.5\n'
expect 0 'row 0.0: Theme.*row 1.0: Font.*row 2.1: Autocorrection.*presented: VLNSettingsListController' \
    sh -c "printf '${settings}screen\n' | '$velmora' --home '$home' run - | tr '\n' ' '"
# The theme's value list lists the choices; a tap picks one and goes back.
expect 0 'row 0.2: Sepia.*row 0.0: Theme' \
    sh -c "printf '${settings}tap-row Theme\nwait 0.5\nscreen\ntap-row Sepia\nwait 0.5\nscreen\n' | '$velmora' --home '$home' run - | tr '\n' ' '"
expect 0 '^2$' V settings get VLN_Settings_ColorTheme
# The prediction menu's switch turns it on, and autocorrection off with it.
expect 0 '^true$' V settings get VLN_Settings_AutoCorrect
expect 0 '' runSteps "${settings}tap-accessory Word prediction menu\n"
expect 0 '^true$' V settings get VLN_Settings_PredictionMenu
expect 0 '^false$' V settings get VLN_Settings_AutoCorrect
# A tap on a toggle row flips it too.
expect 0 '' runSteps "${settings}tap-row Autocorrection\n"
expect 0 '^true$' V settings get VLN_Settings_AutoCorrect
expect 0 '^false$' V settings get VLN_Settings_PredictionMenu
expect 1 'velmora: -:3: no row titled "Nothing"' runSteps "${settings}tap-row Nothing\n"
echo "settings table session passed"
