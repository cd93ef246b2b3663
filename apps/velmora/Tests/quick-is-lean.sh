#!/bin/sh
# velmora-quick, which serves markup html and text decode, answers every
# command line as velmora-lean does: the same output, errors and exit status,
# and the same home made (folders, log). Those it does not read itself
# (usage errors, --size, options given twice, values that look like options)
# it hands to the lean program. Run from a copy of the programs' folder
# whose lean program is the real one.
# Arguments: velmora-quick, velmora-lean, a scratch folder, a markup file.
quick=$1
lean=$2
folder=$3
markup=$4
rm -rf "$folder"
mkdir -p "$folder/in"
status=0
cp "$markup" "$folder/in/notes.md"
python3 - "$folder/in" <<'PY'
import os, sys
folder = sys.argv[1]
files = {
    "empty.txt": b"",
    "one-line.txt": b"one line",
    "crlf.txt": b"one\r\ntwo\r\n",
    "lone-cr.txt": b"a\rb\r\r\nc\n\r",
    "bom.md": b"\xef\xbb\xbf# Marked\r\n\r\nSome *text*\r\n",
    "every-byte.txt": bytes(range(1, 256)) * 3,
    "windows-latin1.txt": "caf\u00e9 \u201cq\u201d \u2014 x\r\nna\u00efve\rend\r".encode("cp1252") * 500,
    "broken-utf8.md": b"# bad \xc3( utf8 \x93q\x94\r\n",
    "utf16.txt": "\ufeffcaf\u00e9\r\n".encode("utf-16-le"),
    "utf16-unmarked.txt": "caf\u00e9 and more text\r\n".encode("utf-16-le") * 20,
    "cyrillic.txt": "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440!\r\n".encode("cp1251") * 40,
    "shift-jis.txt": "\u3053\u3093\u306b\u3061\u306f\u4e16\u754c\u3002\n".encode("shift_jis") * 40,
    "nul.txt": b"a\x00b\x00c",
    "tabs.md": b"# Title\n\n\tindented\ttab\n\n**bold** _it_ ==mark==\n- a\n- b\n",
}
for name, data in files.items():
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
os.mkdir(os.path.join(folder, "folder.md"))
PY
in=$folder/in
# One command line a line, words split at blanks; HOME stands for the home.
while read -r line; do
    for program in lean quick; do
        rm -rf "$folder/home" "$folder/xdg"
        eval "binary=\$$program"
        # shellcheck disable=SC2086  # the line's words
        (cd "$folder" && XDG_DATA_HOME="$folder/xdg" VELMORA_LOG= "$binary" $(echo "$line" | sed "s|HOME|$folder/home|g; s|IN/|$in/|g") \
            > "$folder/$program.out" 2> "$folder/$program.err"; echo $? > "$folder/$program.status")
        (cd "$folder" && find home xdg 2>/dev/null | sort > "$folder/$program.tree")
    done
    for part in out err status tree; do
        cmp -s "$folder/lean.$part" "$folder/quick.$part" || { echo "FAILED: '$line': $part differs"; status=1; }
    done
done <<'LINES'
markup html IN/notes.md
--home HOME markup html IN/notes.md --title Notes
--home=HOME --verbose markup html --inline-tabs IN/tabs.md --font Georgia
--home HOME markup html IN/tabs.md --font=Courier --title=T --inline-tabs
--home HOME markup html IN/bom.md
--home HOME markup html IN/broken-utf8.md
--home HOME markup html IN/missing.md
--home HOME markup html IN/folder.md
--home HOME markup html IN/notes.md --font NoSuchFont
--home HOME markup html IN/notes.md --size 12
--home HOME markup html IN/notes.md --size -3
--home HOME markup html IN/notes.md --title
--home HOME markup html IN/notes.md --title a --title b
--home HOME markup html IN/notes.md IN/tabs.md
--home HOME markup html
--home HOME markup html IN/notes.md --unknown
--home HOME --credentials IN/none.json markup html IN/empty.txt
text decode IN/windows-latin1.txt
--home HOME text decode IN/empty.txt
--home HOME text decode IN/one-line.txt
--home HOME text decode IN/crlf.txt --json
--home HOME text decode --json IN/lone-cr.txt
--home HOME text decode IN/every-byte.txt
--home HOME text decode IN/utf16.txt
--home HOME text decode IN/utf16-unmarked.txt
--home HOME text decode IN/cyrillic.txt --json
--home HOME text decode IN/shift-jis.txt
--home HOME text decode IN/nul.txt
--home HOME text decode IN/bom.md
--home HOME text decode IN/missing.txt
--home HOME text decode IN/folder.md
--home HOME text decode IN/crlf.txt --json --json
--home HOME text decode
--home HOME --verbose --verbose text decode IN/crlf.txt
--home HOME text decode IN/crlf.txt IN/lone-cr.txt
LINES
[ $status -eq 0 ] && echo "the quick program answers as the lean program"
exit $status
