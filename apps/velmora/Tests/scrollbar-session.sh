#!/bin/sh
# A finger on a long preview page and its scroll bar in app runs: scrolling
# shows the bar, which fades 2 s after the last scroll or touch of it and
# then lets the finger through to the page; dragging the thumb moves the
# text, up to the ends; a tap on the track above or below the thumb pages.
# 300 paragraphs of one line (19.2 points) make 5760 points of content in a
# 647-point view: 5113 points to scroll, the visible share 0.1123.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

page=$home.xhtml
{
    printf '<html><body>'
    i=1
    while [ $i -le 300 ]; do
        printf '<p>Paragraph %d of the long page.</p>' $i
        i=$((i + 1))
    done
    printf '</body></html>\n'
} >"$page"
expect 0 '' V launch
expect 0 '' V storage put "$page" long.xhtml
rm -f "$page"

# bar SHOWN OFFSET PARAGRAPH: one "dump scrollbar" line (offset in whole points).
bar() { printf '"shown":%s,[^ ]*"offset":%s(\\.[0-9]+)?,[^ ]*"text":"Paragraph %s of the long page\\."' "$1" "$2" "$3"; }
# Opened, the load's restore done and its bar faded: the page is at its start.
open='open long.xhtml\nwait 3\n'

# Scrolling shows the bar; 2 s after the last scroll it has faded, and the
# page still takes the finger. Scrolls closer than 2 s keep it up.
expect 0 "$(bar false 0 1).*$(bar true 1000 53).*$(bar true 1000 53).*$(bar false 1000 53).*$(bar true 1500 79).*$(bar true 1600 84).*$(bar true 1600 84).*$(bar false 1600 84)" \
    sh -c "printf '${open}dump scrollbar\nscroll-by 1000\ndump scrollbar\nwait 1.9\ndump scrollbar\nwait 0.2\ndump scrollbar\nscroll-by 500\nwait 1.5\ndump scrollbar\nscroll-by 100\nwait 1.5\ndump scrollbar\nwait 0.4\ndump scrollbar\nwait 0.2\ndump scrollbar\n' | '$velmora' --home '$home' run - | tr '\n' ' '"
# The thumb shows the place and the visible share.
expect 0 '"thumb":\{"top":112\.3[0-9]*,"height":72\.6[0-9]*,"position":0\.195[0-9]*\}' \
    sh -c "printf '${open}scroll-by 1000\ndump scrollbar\n' | '$velmora' --home '$home' run -"

# Dragging the thumb: 100 points of a 574-point track move the text 890
# points on; past either end it stops there; back where it went down, the
# text is back; 2 s after the last move the bar fades.
expect 0 "$(bar true 1890 99).*$(bar true 5113 267).*$(bar true 0 1).*$(bar true 1000 53).*$(bar false 1000 53)" \
    sh -c "printf '${open}scroll-by 1000\nscrollbar touch\nscrollbar drag 100\ndump scrollbar\nscrollbar drag 10000\ndump scrollbar\nscrollbar drag -10000\ndump scrollbar\nscrollbar drag 0\nscrollbar release\ndump scrollbar\nwait 2.1\ndump scrollbar\n' | '$velmora' --home '$home' run - | tr '\n' ' '"

# Taps on the track page by the visible share: below, above, on the thumb
# (nothing moves, the bar stays 2 s longer); near the start a tap above goes
# to the start, not beyond.
expect 0 "$(bar true 1574 83).*$(bar true 1000 53).*$(bar true 1000 53).*$(bar true 1000 53).*$(bar false 1000 53).*$(bar true 0 1)" \
    sh -c "printf '${open}scroll-by 1000\nscrollbar tap below\ndump scrollbar\nscrollbar tap above\ndump scrollbar\nwait 1.5\nscrollbar tap thumb\ndump scrollbar\nwait 1.9\ndump scrollbar\nwait 0.2\ndump scrollbar\nscroll-by -700\nscrollbar tap above\ndump scrollbar\n' | '$velmora' --home '$home' run - | tr '\n' ' '"
expect 1 'velmora: -:4: the thumb is at the bottom: no track below it' \
    runSteps "${open}scroll-by 6000\nscrollbar tap below\n"

# A faded bar takes no touch: the finger goes to the page.
expect 1 'velmora: -:3: the scroll bar.s thumb takes no touch \(faded or hidden\)' runSteps "${open}scrollbar touch\n"
expect 1 'velmora: -:5: the scroll bar takes no touch \(faded or hidden\)' runSteps "${open}scroll-by 100\nwait 2.5\nscrollbar tap above\n"
expect 1 'velmora: -:4: no finger is on the thumb \(scrollbar touch\)' runSteps "${open}scroll-by 100\nscrollbar drag 10\n"
# Steps that need a preview page, or read no distance.
expect 1 'velmora: -:2: no preview page shows a document' runSteps 'tap New Page\nscroll-by 10\n'
expect 1 'scrollbar needs touch, drag DY, release or tap above\|below\|thumb' runSteps 'scrollbar drag up\n'
expect 1 'scroll-by needs a distance in points' runSteps 'scroll-by far\n'
echo "scrollbar session passed"
