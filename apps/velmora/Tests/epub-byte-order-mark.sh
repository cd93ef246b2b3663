#!/bin/sh
# A plain UTF-8 text exported as a book of one chapter starts that chapter
# with U+FEFF, through the share menu's export (the chapter split switched
# off in the metadata editor) and through convert (--split none); a book
# split at its headings does not.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
printf 'Plain ASCII text\nSecond line\n' >"$home/Documents/ascii.txt"
printf 'Gr\303\274\303\237e aus K\303\266ln\n' >"$home/Documents/umlaut.txt"
V epub metadata set MetaData_Title Book && V epub metadata set MetaData_Language en && V epub metadata set MetaData_Identifier urn:test:1
# The first chapter's page: "mark" when it holds U+FEFF in UTF-8, else "none".
mark() { python3 -c 'import sys, zipfile; page = zipfile.ZipFile(sys.argv[1]).read("OEBPS/Chapter-1.html"); print("mark" if b"\xef\xbb\xbf" in page else "none")' "$1"; }
expect 0 'MetaData_AutoChapterSplit = \(not set: h1,h2,h3\)' V epub metadata
unsplit='tap-row Chapters\ntap-accessory Heading 1\ntap-accessory Heading 2\ntap-accessory Heading 3\n'
for name in ascii umlaut; do
    # The editor offers the split at h1,h2,h3 when none was chosen; the steps switch it off.
    expect 0 '' V epub metadata unset MetaData_AutoChapterSplit
    expectIn 0 "^$name-book.epub$" "$unsplit" V share export $name.txt --format epub --dest $name-book --script -
    expect 0 '^mark$' mark "$home/Documents/$name-book.epub"
    expect 0 '' V convert "$home/Documents/$name.txt" --to epub -o "$home/$name-convert.epub" --split none
    expect 0 '^mark$' mark "$home/$name-convert.epub"
done
expect 0 'MetaData_AutoChapterSplit = $' V epub metadata
# Split at headings, the text is no longer one plain chapter.
expect 0 '' V convert "$home/Documents/ascii.txt" --to epub -o "$home/split.epub" --split 'h1, h2'
expect 0 '^none$' mark "$home/split.epub"
expect 1 'a chapter split is headings h1 to h6 separated by commas, or none: h7' V convert "$home/Documents/ascii.txt" --to epub -o "$home/bad.epub" --split h7
echo "epub byte-order mark session passed"
