#!/bin/sh
# A book of metadata a user may type: markup characters, quotes, a control
# character, an emoji and a long description. The book must be written,
# pass the EPUB checker (when installed) and its package texts must be
# well-formed XML. Then a failed pack must leave the earlier book as it was.
# usage: epub-hostile.sh VELMORA HOME CHAPTER.xhtml
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
home=$2
chapter=$3
rm -rf "$home"
v() { "$velmora" --home "$home" "$@"; }
fail() { echo "epub-hostile: $*"; exit 1; }

title=$(printf '<Tom & "Jerry">\001 \360\237\230\200')
v epub metadata set MetaData_Title "$title" || fail "title not stored"
v epub metadata set MetaData_Language en || fail "language not stored"
v epub metadata set MetaData_Identifier "urn:x & y" || fail "identifier not stored"
v epub metadata set MetaData_Creator "O'Brien & <Sons>" || fail "creator not stored"
v epub metadata enable MetaData_Creator || fail "creator not enabled"
# One argument may be 128 KB at most; the writer's tests cover a megabyte.
description=$(head -c 100000 /dev/zero | tr '\0' 'x')
v epub metadata set MetaData_Description "$description&" || fail "description not stored"
v epub metadata enable MetaData_Description || fail "description not enabled"
v epub metadata enable MetaData_Title >/dev/null 2>&1 && fail "the title has no switch"

VELMORA_LOG=0 v epub pack --chapter "Tom & Jerry&nbsp;=$chapter" -o "$home/hostile.epub" >/dev/null ||
  fail "the book was not written"
if [ -e /usr/share/java/epubcheck.jar ] && command -v java >/dev/null; then
  out=$(java -jar /usr/share/java/epubcheck.jar "$home/hostile.epub" 2>&1)
  echo "$out" | grep -q ERROR && fail "epubcheck: $out"
fi
if command -v xmllint >/dev/null && command -v unzip >/dev/null; then
  mkdir -p "$home/unpacked"
  (cd "$home/unpacked" && unzip -q ../hostile.epub) || fail "the book does not unpack"
  xmllint --noout --nonet "$home/unpacked/book.opf" "$home/unpacked/toc.ncx" || fail "ill-formed package texts"
fi

# A chapter that cannot be read fails the pack; the earlier book stays.
before=$(cksum < "$home/hostile.epub")
VELMORA_LOG=0 v epub pack --chapter "One=$home/missing.xhtml" -o "$home/hostile.epub" >/dev/null 2>&1 &&
  fail "a missing chapter was packed"
[ "$(cksum < "$home/hostile.epub")" = "$before" ] || fail "the earlier book was changed"
ls -A "$home/tmp" | grep -q . && fail "working files left in tmp: $(ls -A "$home/tmp")"
exit 0
