#!/bin/sh
# The app's own data in Documents (the stores in Repository, the backup
# copies in Auto-Backups) is out of reach of the storage commands and the
# browser, by its names and through links to it made inside Documents: each
# try below exits 1 with one line saying why, and afterwards every file
# there is as it was and the page is still stored.
# usage: private-stores.sh VELMORA HOME
set -u
velmora=$1
home=$2
rm -rf "$home" "$home".*
mkdir -p "$home/Documents"
printf 'kept words\n' > "$home/Documents/x.txt"
printf 'intruder\n' > "$home.in"
"$velmora" --home "$home" pages add x.txt >/dev/null || exit 1
"$velmora" --home "$home" storage mkdir sub >/dev/null || exit 1
# The library's store is made on its first use (the browser's runs below use it).
"$velmora" --home "$home" recents >/dev/null || exit 1
# SQLite's shared-memory index (-shm) holds no data and is rebuilt by whichever run opens a store.
snapshot() { (cd "$home/Documents" && find Repository Auto-Backups -type f ! -name '*-shm' -exec md5sum {} + | sort); }
before=$(snapshot)
[ -n "$before" ] || { echo "no store files to protect"; exit 1; }

failed=0
# try EXPECTED ARGS…: the run must exit 1 and print one line matching EXPECTED.
try() {
  expected=$1
  shift
  out=$("$velmora" --home "$home" "$@" 2>&1)
  status=$?
  lines=$(printf '%s\n' "$out" | grep -c .)
  if [ $status -ne 1 ] || [ "$lines" -ne 1 ] || ! printf '%s' "$out" | grep -q "$expected"; then
    echo "velmora $*: exit $status, output: $out"
    failed=1
  fi
}
own="holds the app.s own data"
try "$own" storage rm Repository
try "$own" storage rm Repository/VelmoraPindle.sqlite
try "$own" storage rm ./Repository/.
try "$own" storage rm sub/../Repository
try "$own" storage rm Auto-Backups
try "$own" storage rename Repository Other
try "$own" storage rename x.txt Repository
try "$own" storage put "$home.in" Repository/VelmoraPindle.sqlite
try "$own" storage put "$home.in" Auto-Backups/new.txt
try "$own" storage mkdir Repository/sub
try "$own" storage cp x.txt Repository/y.txt
try "$own" storage mv x.txt Auto-Backups/x.txt
try "$own" storage cat Repository/VelmoraPindle.sqlite
try "$own" storage ls Repository
try "$own" browse /Repository
try "$own" compare --files Repository/VelmoraPindle.sqlite x.txt
try "$own" compare --files x.txt Auto-Backups/../Repository/Dockra.sqlite
# Documents itself, however the path spells it.
try "the storage's own folder (Documents) is never removed" storage rm sub/../.

# Links the user made inside Documents lead where they point.
unseen="No such folder"
ln -s Repository "$home/Documents/R2"
ln -s "$home/Documents/Auto-Backups" "$home/Documents/sub/B2"
ln -s .. "$home/Documents/sub/up"
for store in R2 sub/up/Repository; do
  try "$own" storage rm $store/VelmoraPindle.sqlite
  try "$own" storage put "$home.in" $store/VelmoraPindle.sqlite
  try "$own" storage cat $store/VelmoraPindle.sqlite
  try "$own" storage get $store/VelmoraPindle.sqlite "$home.out"
  try "$own" storage info $store/VelmoraPindle.sqlite
  try "$own" storage ls $store
  try "$own" storage mkdir $store/sub
  try "$own" storage rename $store/VelmoraPindle.sqlite other.sqlite
  try "$own" storage cp $store/VelmoraPindle.sqlite copy.sqlite
  try "$own" storage mv x.txt $store/x.txt
  try "$own" storage cp x.txt $store
  try "$own" compare --files $store/VelmoraPindle.sqlite x.txt
  # The browser finds a folder by its listing, which leaves such links out.
  try "$unseen" browse /$store
done
try "$own" storage rm R2
try "$own" storage rename R2 R3
try "$own" storage rm sub/B2
try "$own" storage put "$home.in" sub/B2/new.txt
try "$own" storage mv x.txt sub/B2
try "$unseen" browse /sub/B2
try "storage.s own folder" storage rm sub/up
# Listings leave the links to the app's data out.
if "$velmora" --home "$home" storage ls | grep -q '^R2'; then echo "storage ls shows R2"; failed=1; fi
if "$velmora" --home "$home" storage ls sub | grep -q '^B2'; then echo "storage ls sub shows B2"; failed=1; fi

after=$(snapshot)
[ "$before" = "$after" ] || { echo "the app's files changed"; failed=1; }
[ -f "$home/Documents/x.txt" ] || { echo "x.txt is gone"; failed=1; }
"$velmora" --home "$home" pages | grep -q 'x.txt' || { echo "the page is gone"; failed=1; }
rm -f "$home.in" "$home.out"
[ "$failed" -eq 0 ]
