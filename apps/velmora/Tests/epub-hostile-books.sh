#!/bin/sh
# Hostile books opened by "velmora epub info": entries and references that
# lead out of the book are skipped, broken, oversized and entity-laden books
# fail with exit status 1, and nothing is written outside the home's
# temporary folder, which is empty again afterwards.
# usage: epub-hostile-books.sh VELMORA HOME MAKE-BOOKS.py
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
home=$2
maker=$3
token="velmora$$"
rm -rf "$home"
mkdir -p "$home/books"
fail() { echo "epub-hostile-books: $*"; exit 1; }
python3 "$maker" "$home/books" "$token" || fail "the books were not made"
v() { VELMORA_LOG=0 "$velmora" --home "$home/sandbox" epub info "$@"; }

out=$(v "$home/books/entry-names.epub") || fail "entry-names: $out"
echo "$out" | grep -q "OEBPS/one.xhtml" || fail "entry-names lost its chapter: $out"
out=$(v "$home/books/hrefs.epub") || fail "hrefs: $out"
[ "$(echo "$out" | grep -c '^chapter')" = 1 ] || fail "hrefs kept a reference outside the book: $out"
for book in container-escape container-quoteless undeclared-entity laughs bad-crc bomb entries; do
  out=$(v "$home/books/$book.epub" 2>&1) && fail "$book opened: $out"
  echo "$out" | grep -q "Failed to import EPUB" || fail "$book: $out"
done
stray=$(find "$home" /tmp -name "*$token*" -not -path "$home/books/*" 2>/dev/null | head -5)
[ -z "$stray" ] || fail "written outside the book: $stray"
[ -z "$(ls -A "$home/sandbox/tmp" 2>/dev/null)" ] || fail "left in tmp: $(ls -A "$home/sandbox/tmp")"
exit 0
