#!/bin/sh
# A second program swaps folders of Documents for links while the storage
# commands and the browser act in them: "sub" changes places with a link to
# Repository (the app's stores), "far" with a link to a folder outside the
# home, every half millisecond. Every write (put, rm, mkdir, cp, mv, rename,
# and the browser's delete and new folder) runs many times meanwhile; each
# may fail while a link stands in its folder's place, but none may reach
# through it: afterwards the stores, the folder outside the home and the
# names in both are as they were, no store's bytes were copied into
# Documents, the page is still stored, and with the swapping stopped the
# same commands work in the real folders.
# usage: path-swaps.sh VELMORA HOME SWAPPER
set -u
velmora=$1
home=$2
swapper=$3
away=$home.away
rm -rf "$home" "$home".*
mkdir -p "$home/Documents/sub" "$home/Documents/far" "$away"
docs=$home/Documents
V() { "$velmora" --home "$home" "$@"; }
printf 'kept words\n' >"$docs/x.txt"
printf 'written by put\n' >"$home.in"
V pages add x.txt >/dev/null || exit 1
# The library's store is made on its first use (the browser's runs below use it).
V recents >/dev/null || exit 1
# The folder outside the home holds files of the stores' names.
for name in VelmoraPindle.sqlite Dockra.sqlite keep.txt; do printf 'away %s\n' "$name" >"$away/$name"; done
ln -s Repository "$docs/toStore"
ln -s "$away" "$docs/toAway"

# SQLite's shared-memory index (-shm) holds no data and is rebuilt by whichever run opens a store.
snapshot() { (cd "$1" && find . ! -name '*-shm' \( -type f -exec md5sum {} + -o -type d -print \) | sort); }
stores() { snapshot "$docs/Repository"; snapshot "$docs/Auto-Backups"; }
storesBefore=$(stores)
awayBefore=$(snapshot "$away")
storeSums=$(cd "$docs/Repository" && find . -type f -size +0 ! -name '*-shm' -exec md5sum {} + | cut -d' ' -f1)

rm -f "$home.stop"
"$swapper" "$docs" sub toStore "$home.stop" &
first=$!
"$swapper" "$docs" far toAway "$home.stop" &
second=$!
stopSwapping() {
  touch "$home.stop"
  wait $first
  wait $second
}
trap 'touch "$home.stop"' EXIT

browse() { printf "$2" | V browse "/$1" --script - >/dev/null 2>&1; }
i=0
while [ $i -lt 12 ]; do
  i=$((i + 1))
  for d in sub far; do
    V storage put "$home.in" $d/VelmoraPindle.sqlite >/dev/null 2>&1
    V storage rm $d/VelmoraPindle.sqlite >/dev/null 2>&1
    V storage rm $d/Dockra.sqlite >/dev/null 2>&1
    V storage mkdir $d/made$i >/dev/null 2>&1
    V storage rm $d/made$i >/dev/null 2>&1
    V storage cp x.txt $d/copy$i.txt >/dev/null 2>&1
    V storage cp $d/VelmoraPindle.sqlite out$i.sqlite >/dev/null 2>&1
    V storage mv $d/Dockra.sqlite $d/moved$i.sqlite >/dev/null 2>&1
    V storage rename $d/keep.txt renamed$i.txt >/dev/null 2>&1
    V storage put "$home.in" $d/VelmoraPindle.sqlite >/dev/null 2>&1
    browse $d 'tap-item Edit\ndelete-row VelmoraPindle.sqlite\nwait 0.2\n'
    browse $d "tap-item Edit\ntap-item Add\nfill Drafts$i\nalert 1\nwait 0.8\n"
  done
done
stopSwapping
trap - EXIT

failed=0
[ -L "$docs/toStore" ] && [ -d "$docs/sub" ] && [ ! -L "$docs/sub" ] || { echo "the swapper left the names swapped"; exit 1; }
[ "$(stores)" = "$storesBefore" ] || { echo "the app's stores changed:"; printf '%s\n' "$storesBefore" "---" "$(stores)"; failed=1; }
[ "$(snapshot "$away")" = "$awayBefore" ] || { echo "the folder outside the home changed:"; snapshot "$away"; failed=1; }
for sum in $storeSums; do
  if (cd "$docs" && find . -path ./Repository -prune -o -type f -exec md5sum {} + | grep -q "^$sum "); then
    echo "a store's bytes were copied into Documents"
    failed=1
  fi
done
V pages | grep -q 'x.txt' || { echo "the page is gone"; failed=1; }

# Without the swapping, the same commands work in the real folder.
V storage put "$home.in" sub/VelmoraPindle.sqlite >/dev/null || failed=1
V storage mv sub/VelmoraPindle.sqlite sub/moved.sqlite >/dev/null || failed=1
V storage cp sub/moved.sqlite sub/copied.sqlite >/dev/null || failed=1
V storage mkdir sub/folder >/dev/null || failed=1
V storage rm sub/moved.sqlite >/dev/null || failed=1
[ "$(cat "$docs/sub/copied.sqlite")" = "written by put" ] && [ -d "$docs/sub/folder" ] && [ ! -e "$docs/sub/moved.sqlite" ] ||
  { echo "the commands did not work in the real folder"; failed=1; }
rm -rf "$away" "$home.in" "$home.stop"
[ "$failed" -eq 0 ] && echo "path swaps passed"
