#!/bin/sh
# The magic panel's quick share in an app run: the sheet offers the word at
# the caret with the keyboard away; choosing an activity or cancelling ends
# it, its completion logs the answer and gives the page the keyboard back.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
share='tap New Page\ntap Edit\ntype one two three\ncaret 5\nbar tap magic\npanel tap 38\nwait 0.5\ndump panel\ndump bar\nscreen\n'
shared='"shared": \["two"\].*"keyboard": \{"height": 0,.*presented: UIActivityViewController'
# Mail chosen: the completion logs it; the sheet is gone and the keyboard back.
expect 0 "$shared.*Quick-Share: \(com.apple.UIKit.activity.Mail \| YES\).*\"keyboard\": \{\"height\": 216," \
    sh -c "printf '${share}activity mail\nwait 0.5\ndump bar\nscreen\n' | '$velmora' --home '$home' --verbose run - 2>&1 | tr '\n' ' '"
expect 0 '^1$' sh -c "printf '${share}activity copy\nwait 0.5\nscreen\n' | '$velmora' --home '$home' run - | grep -c 'presented: UIActivityViewController'"
# Cancelled: logged as no activity, not completed; the page takes typing again.
expect 0 'Quick-Share: \(\(null\) \| NO\).*"keyboard": \{"height": 216,' \
    sh -c "printf '${share}activity cancel\nwait 0.5\ndump bar\n' | '$velmora' --home '$home' --verbose run - 2>&1 | tr '\n' ' '"
# The app's own share extension is not offered; without a sheet the step fails.
expect 1 'velmora: -:11: the share sheet does not offer org.velmora.pindle.VLN.ShareExtension' \
    sh -c "printf '${share}activity org.velmora.pindle.VLN.ShareExtension\n' | '$velmora' --home '$home' run -"
expect 1 'velmora: -:1: no share sheet on screen' sh -c "printf 'activity cancel\n' | '$velmora' --home '$home' run -"
expect 1 'activity needs an activity' sh -c "printf 'activity\n' | '$velmora' --home '$home' run -"
echo "quick share session passed"
