#!/bin/sh
# Nothing of a user's text is readable by others: after a full session in a
# fresh home (documents, the stores with their journals, the search index,
# the thumbnails, the backup copies, the log, a handed-over file and its
# copy, a file stored from outside) every file is 0600 and every folder
# 0700, whatever modes the files came with. A home an earlier version left
# open to others is brought to the same modes by the next start, and files
# beside the home are not touched.
# usage: home-modes.sh VELMORA HOME
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
home=$2
work="$home.work"
rm -rf "$home" "$work"
mkdir -p "$home/Documents" "$work"
umask 022
printf 'kept words\n' > "$home/Documents/x.txt"
printf 'handed words\n' > "$work/handed.txt"
printf 'stored words\n' > "$work/stored.txt"
chmod 0644 "$home/Documents/x.txt" "$work/handed.txt" "$work/stored.txt"
chmod 0755 "$home" "$home/Documents"

run() { "$velmora" --home "$home" "$@" >/dev/null 2>&1 || { echo "velmora $* failed"; exit 1; }; }
run launch
run pages add x.txt
run inbox "$work/handed.txt"
run storage put "$work/stored.txt" stored.txt
run storage cp stored.txt copied.txt
run storage mkdir Folder
run launch

# check WHEN: every file 0600, every folder 0700; prints the others.
check() {
  wrong=$(find "$home" ! -type l \( \( -type d ! -perm 0700 \) -o \( ! -type d ! -perm 0600 \) \) -printf '%m %P\n')
  if [ -n "$wrong" ]; then
    echo "$1: open to others:"; printf '%s\n' "$wrong"; exit 1
  fi
}
# What the session must have left, so that the check above saw it.
for item in Documents/x.txt Documents/handed.txt Documents/stored.txt Documents/copied.txt Documents/Folder \
            Documents/Repository/VelmoraPindle.sqlite Documents/Repository/Dockra.sqlite System/SearchIndex.sqlite \
            Library/Logs/velmora.log; do
  [ -e "$home/$item" ] || { echo "the session left no $item"; exit 1; }
done
for folder in Documents/Auto-Backups Library/ZVThumbnails; do
  [ -n "$(ls "$home/$folder")" ] || { echo "the session left nothing in $folder"; exit 1; }
done
check "a fresh home"

# An earlier version's home: folders 0755, files 0644; a file beside the home stays as it is.
find "$home" -type d -exec chmod 0755 {} +
find "$home" -type f -exec chmod 0644 {} +
run pages
check "an older home after the next start"
[ "$(stat -c %a "$work/handed.txt")" = 644 ] || { echo "a file outside the home changed its mode"; exit 1; }
rm -rf "$work"
echo "home modes passed"
