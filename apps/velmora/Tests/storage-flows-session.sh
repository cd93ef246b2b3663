#!/bin/sh
# Storage flows on a fresh home without servers: pages add imports as open
# does, every storage in the lists and the browser, the panels' storage list
# without a way back, a closed service's sign-in, and a tap on the widget.
# Arguments: the velmora program, a home folder, a file (unused), the folder
# of the extraction fixtures, the share fixtures.
. "$(dirname "$0")/session-expect.sh"
fixtures=$4
share=$5
json() { python3 -c "import json,sys; d=json.load(sys.stdin); print(json.dumps(d['$1']))"; }

# pages add: RTF and DOCX arrive styled, the DOCX with the import's marker lines; the RTF as open shows it.
other=$home.open
rm -rf "$other"
expect 0 '' V storage put "$fixtures/typical.docx" typical.docx
for name in typical-pandoc.rtf; do
    expect 0 '' V storage put "$fixtures/$name" "$name"
    expect 0 '' "$velmora" --home "$other" storage put "$fixtures/$name" "$name"
    added=$(V pages add "$name" --json) || { echo "FAILED: pages add $name"; exit 1; }
    opened=$("$velmora" --home "$other" open "$name" --json 2>/dev/null) || { echo "FAILED: open $name"; exit 1; }
    [ "$(printf '%s' "$added" | json styled)" = true ] || { echo "FAILED: $name not styled: $added"; exit 1; }
    [ "$(printf '%s' "$opened" | json styled)" = true ] || { echo "FAILED: $name opened unstyled: $opened"; exit 1; }
    [ "$(printf '%s' "$added" | json text)" = "$(printf '%s' "$opened" | json text)" ] ||
        { echo "FAILED: pages add and open differ for $name:"; echo "$added"; echo "$opened"; exit 1; }
done
expect 0 '"styled": true' V pages add typical.docx --json
expect 0 '<<<.*Plain first paragraph\.|Plain first paragraph\..*<<<' V pages add typical.docx --json

# Every storage of the app in the storage list, iCloud waiting for its account.
expect 0 ' iCloud Drive icloud-drive open .* iCloud icloud disabled ' sh -c "'$velmora' --home '$home' storages | tr '\n' ' '"
expect 0 '^iCloud icloud open' sh -c "'$velmora' --home '$home' icloud signin >/dev/null && '$velmora' --home '$home' storages"
# The panels' storage list has no way back to the blank panel below it.
expect 1 'line 1: the visible screen has no back button' sh -c "printf 'tap-item Back\n' | '$velmora' --home '$home' panel open --script -"
# The browser takes every storage; a closed service signs in (here without the service's key: refused).
expect 1 'error [12]: .*DXDropboxStorage' sh -c "'$velmora' --home '$home' browse --storage dropbox </dev/null"
expect 1 'unknown storage floppy' V browse --storage floppy

# A tap on the widget opens the app on its document's page.
expect 0 '' V storage put "$share/letter.txt" tap.txt
expect 0 '' V open tap.txt
id=$(V widget documents --json | python3 -c "import json,sys; print([d['identifier'] for d in json.load(sys.stdin) if d['displayString']=='tap.txt'][0])") ||
    { echo "FAILED: the widget offers no tap.txt"; V widget documents; exit 1; }
expect 0 '' V widget add --document "$id"
expect 0 'tap.txt' V widget tap
echo "storage flows session passed"
