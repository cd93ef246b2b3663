#!/bin/sh
# A document store that lost the pieces of a large value: a page holding a
# text past the store's inline limit (kept in pieces), the pieces deleted as
# a damaged or partly copied store loses them. Showing the page says so in an
# alert naming the damage and offers the backup copy in Auto-Backups; taking
# it brings the text back on a text page, and the store keeps it.
# Usage: damaged-store.sh VELMORA WORK
velmora=$1 work=$2
. "$(dirname "$0")/missing-texts.sh"
rm -rf "$work"
home="$work/home"
mkdir -p "$home/Documents" || exit 1
store="$home/Documents/Repository/VelmoraPindle.sqlite"
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# A Word document of 10 MB of lines, numbered so that the first and the last
# can be told apart: imported, it is an untitled document bound to no file,
# and its backup copy is all there is of its text besides the store.
python3 -c 'import sys, zipfile
lines = "".join("<w:p><w:r><w:t>line %06d of the long letter, kept in pieces by the store</w:t></w:r></w:p>" % i
                for i in range(200000))
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as package:
    package.writestr("[Content_Types].xml", "<Types/>")
    package.writestr("word/settings.xml", "<w:settings/>")
    package.writestr("word/styles.xml", "<w:styles/>")
    package.writestr("word/document.xml", "<w:document><w:body>" + lines + "</w:body></w:document>")' "$home/Documents/long.docx" || exit 1
echo "a short note" >"$home/Documents/short.txt"
"$velmora" --home "$home" pages add short.txt >/dev/null || fail "pages add short.txt"
"$velmora" --home "$home" pages add long.docx >/dev/null || fail "pages add long.docx"
# One app run first, as on a device: the first page is shown.
"$velmora" --home "$home" launch >/dev/null 2>&1 || fail "the first launch failed"
pieces=$(python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
print(c.execute("SELECT count(*) FROM Z_LARGEVALUE").fetchone()[0])
c.execute("DELETE FROM Z_LARGEVALUE")
c.commit()' "$store") || exit 1
[ "$pieces" -gt 0 ] || fail "the long text was not kept in pieces ($pieces)"

# Shown: the alert names the damage and the copy; Cancel keeps all as it is.
screen=$(printf 'swipe-page left\nwait 1\nscreen\nalert 0\nwait 1\n' | "$velmora" --home "$home" run - 2>&1)
echo "$screen" | grep -q '^alert: Damaged document: The text of “Untitled 1” could not be read from the app.s document store: the pieces it was kept in are missing or damaged\. Its backup copy in Auto-Backups holds the text as last saved\.' ||
    { fail "no alert naming the damage"; echo "$screen" | grep -i -A2 'alert\|error' | head -20; }

# A run that saves the page's state (its scroll position, as leaving it does)
# keeps the damaged value's reference: the store is left as it was.
references=$(python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
print(c.execute("SELECT count(*) FROM VLNDocument WHERE typeof(pTextConverter) = \"integer\"").fetchone()[0])' "$store")
[ "$references" = 1 ] || fail "the damaged value's reference was not kept ($references)"

# Taken: the page is a text page with the whole text, and stays one.
printf 'wait 1\nalert 1\nwait 3\n' | "$velmora" --home "$home" run - >"$work/restore.txt" 2>&1 ||
    { fail "the run that takes the backup copy failed"; cat "$work/restore.txt"; }
"$velmora" --home "$home" launch --json >"$work/launch.json" 2>"$work/launch.err" || fail "launch after the restore failed"
python3 -c 'import json, sys
page = json.load(open(sys.argv[1]))
text = page.get("text", "")
sys.exit(0 if page.get("kind") == "text" and text.startswith("line 000000 ") and "line 199999 of the long letter" in text else 1)' "$work/launch.json" ||
    { fail "the page does not show the whole text again"; head -c 600 "$work/launch.json"; }
grep -q '^alert: Damaged document' "$work/launch.err" && fail "the alert came again after the text was restored"
[ $status -eq 0 ] && echo "damaged store passed"
exit $status
