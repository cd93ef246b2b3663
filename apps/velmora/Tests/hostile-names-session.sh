#!/bin/sh
# Names from outside as the commands print them and the log keeps them: a
# terminal escape, a right-to-left override and a newline in file names
# reach neither the terminal nor a line of their own in `storage ls`,
# `favourites`, `recents`, `overview`, `log` or an error line; a newline in
# an x-callback action name starts no log line; a name that is no UTF-8 is
# listed escaped. And `favourites add` and `recents add`
# refuse paths that leave the storage.
# Arguments: the velmora program and a home folder.
set -- "$1" "$2" /dev/null
. "$(dirname "$0")/session-expect.sh"

# refuseBytes WHAT TEXT: TEXT holds no escape and no right-to-left override.
refuseBytes() {
    if printf '%s' "$2" | grep -q "$(printf '\033')\|$(printf '\342\200\256')"; then
        echo "FAILED: $1 printed a raw control or override:"; printf '%s\n' "$2" | od -c | head; exit 1
    fi
}

expect 0 '' V launch
docs="$home/Documents"
mkdir -p "$docs/Box"
printf 'x' >"$docs/Box/$(printf 'a\033[2Jwiped.txt')"
printf 'x' >"$docs/Box/$(printf 'invoice\342\200\256txt.exe')"
printf 'x' >"$docs/Box/$(printf 'two\nforged: line.txt')"

out=$(V storage ls Box 2>&1) || { echo "FAILED: storage ls: $out"; exit 1; }
refuseBytes "storage ls" "$out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 3 ] || { echo "FAILED: storage ls is not one line a name:"; printf '%s\n' "$out"; exit 1; }
printf '%s\n' "$out" | grep -q '^invoicetxt.exe$' || { echo "FAILED: the override was not dropped: $out"; exit 1; }
printf '%s\n' "$out" | grep -q '^two.forged: line.txt$' || { echo "FAILED: the newline name is not one line: $out"; exit 1; }

for name in "$(printf 'a\033[2Jwiped.txt')" "$(printf 'two\nforged: line.txt')"; do
    expect 0 '' V favourites add "Box/$name"
    expect 0 '' V recents add "Box/$name"
done
for list in favourites recents; do
    out=$(V $list 2>&1)
    refuseBytes "$list" "$out"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] || { echo "FAILED: $list is not one line an item:"; printf '%s\n' "$out"; exit 1; }
done
out=$(V storage cat "Box/$(printf 'gone\033[31m\n.txt')" 2>&1)
refuseBytes "an error line" "$out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "FAILED: the error is not one line: $out"; exit 1; }

# A name that is no UTF-8 is listed, escaped, instead of being left out.
mkdir -p "$docs/Raw"
printf 'x' >"$docs/Raw/$(printf 'raw\377\376name.txt')"
out=$(V storage ls Raw 2>&1) || { echo "FAILED: storage ls Raw: $out"; exit 1; }
[ "$out" = 'raw\xFF\xFEname.txt' ] || { echo "FAILED: the name that is no UTF-8 is not listed escaped:"; printf '%s\n' "$out" | od -c | head; exit 1; }

# A page named by a hostile file (handed over, which also logs its name):
# the overview's grid and the log keep it on one line, controls made visible.
work="$home.work"
rm -rf "$work"
mkdir -p "$work"
hostile="$(printf 'ev\033[31mil\n2026-01-01 00:00:00.000 velmora[1:1] forged\342\200\256txt.exe.txt')"
printf 'x\n' >"$work/$hostile"
expect 0 'forged' V inbox "$work/$hostile"
out=$(V overview 2>&1) || { echo "FAILED: overview: $out"; exit 1; }
refuseBytes "overview" "$out"
printf '%s\n' "$out" | grep -q '^1: page 1, ev.\[31mil.2026-01-01 00:00:00.000 velmora\[1:1\] forgedtxt.exe.txt (' ||
    { echo "FAILED: the overview does not show the name on its item's line:"; printf '%s\n' "$out"; exit 1; }
out=$(V log 2>&1) || { echo "FAILED: log: $out"; exit 1; }
refuseBytes "log" "$out"
printf '%s\n' "$out" | grep -q 'Successfuly processed Documents/ev.\[31mil.2026-01-01 00:00:00.000 velmora\[1:1\] forgedtxt.exe.txt file' ||
    { echo "FAILED: the log does not keep the name on its record's line:"; printf '%s\n' "$out" | grep -a forged; exit 1; }
if printf '%s\n' "$out" | grep -q '^2026-01-01 00:00:00.000 velmora\[1:1\] forged'; then echo "FAILED: the log took a forged line"; exit 1; fi
rm -rf "$work"

# Out of the storage: refused with the storage's own message, nothing stored.
for command in favourites recents; do
    expect 1 'lies outside the storage' V $command add ../../../../etc
done
out=$(V favourites 2>&1)
if printf '%s' "$out" | grep -q 'etc'; then echo "FAILED: a path outside became a favourite: $out"; exit 1; fi

# A newline in an x-callback action name forges no log line and no output line.
out=$(V url 'velmora://x-callback-url/nothing%0A2026-01-01%2000:00:00.000%20velmora%5B1:1%5D%20forged?x=1' 2>&1)
if printf '%s\n' "$out" | grep -q '^2026-01-01'; then echo "FAILED: the output took the forged line: $out"; exit 1; fi
log="$home/Library/Logs/velmora.log"
[ -s "$log" ] || { echo "FAILED: no log written"; exit 1; }
grep -q 'x-callback-url: /nothing.*forged ended with error' "$log" || { echo "FAILED: the refusal was not logged"; exit 1; }
if grep -q '^2026-01-01 00:00:00.000 velmora' "$log"; then echo "FAILED: a log line was forged"; exit 1; fi
echo "hostile names session passed"
