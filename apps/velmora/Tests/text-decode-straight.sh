#!/bin/sh
# "text decode" writes UTF-8 and Windows Latin 1 files from their bytes; its
# output must be the text the whole decoding gives, which --json prints:
# line ends (CR LF, lone CR, at the end), a byte-order mark, every byte of
# the code page (its five unassigned ones too), broken UTF-8, and files the
# detector decodes itself (UTF-16, a guessed code page), whose path is the old.
# Arguments: the velmora program, a scratch folder.
velmora=$1
folder=$2
rm -rf "$folder"
mkdir -p "$folder/home" "$folder/in"
status=0
python3 - "$folder/in" <<'PY'
import os, sys
folder = sys.argv[1]
files = {
    "crlf.txt": b"one\r\ntwo\r\n",
    "lone-cr.txt": b"a\rb\r\r\nc\n\r",
    "no-final-line-feed.txt": b"one line",
    "bom.txt": b"\xef\xbb\xbfmarked\r\ntext",
    "two-boms.txt": b"\xef\xbb\xbf\xef\xbb\xbftwice",
    "utf8.txt": "h\u00e9llo \u20ac \U0001F600\r\n".encode() * 3000,
    "every-byte.txt": bytes(range(1, 256)) * 3,
    "windows-latin1.txt": "caf\u00e9 \u201cq\u201d \u2014 x\r\nna\u00efve\rend\r".encode("cp1252") * 5000,
    "broken-utf8.txt": b"bad \xc3( utf8 \x93q\x94\r\n",
    "utf16.txt": "\ufeffcaf\u00e9\r\n".encode("utf-16-le"),
    "cyrillic.txt": "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! \u041a\u0430\u043a \u0434\u0435\u043b\u0430?\r\n".encode("cp1251") * 40,
}
for name, data in files.items():
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
PY
for file in "$folder"/in/*; do
    "$velmora" --home "$folder/home" text decode "$file" > "$folder/plain" || { echo "FAILED: $file: exit $?"; status=1; }
    "$velmora" --home "$folder/home" text decode --json "$file" > "$folder/json" || { echo "FAILED: $file --json"; status=1; }
    python3 -c 'import json, sys; sys.stdout.buffer.write(json.load(open(sys.argv[1], encoding="utf-8"))["text"].encode("utf-8", "surrogatepass"))' \
        "$folder/json" > "$folder/expected"
    cmp -s "$folder/plain" "$folder/expected" || { echo "FAILED: $(basename "$file") prints other text than its decoding"; status=1; }
done
[ $status -eq 0 ] && echo "decoded text written straight is the decoding"
exit $status
