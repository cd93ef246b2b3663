#!/bin/sh
# Twenty processes write the same store at the same moment, for each writer
# of a file or store the runs of one home share: learned words, the list of
# words learned for one hour (a word missing from it is never unlearned), the
# text corpus and the document store's pages. Every run must exit 0, nothing any
# run wrote may be lost, and the pages' indexes must stay unique.
# usage: parallel-writers.sh VELMORA HOME
set -u
velmora=$1
home=$2
count=20
rm -rf "$home" "$home".*
mkdir -p "$home/Documents"
"$velmora" --home "$home" pages >/dev/null || exit 1
i=1
while [ $i -le $count ]; do
  printf 'page %s\n' $i > "$home/Documents/page$i.txt"
  # The full stop keeps each line from lying inside another ("run 1" inside
  # "run 10"): the corpus takes a line only when it occurs nowhere in it yet.
  printf 'a corpus line from run %s.\n' $i > "$home.corpus$i"
  i=$((i + 1))
done

# Starts COUNT runs of the command at once (@ stands for the run's number); every one must exit 0.
parallel() {
  i=1
  while [ $i -le $count ]; do
    args=$(printf '%s' "$*" | sed "s/@/$i/g")
    # shellcheck disable=SC2086
    ( "$velmora" --home "$home" $args >/dev/null 2>"$home.err$i" || echo "run $i of $1 exited $?" >>"$home.err$i" ) &
    i=$((i + 1))
  done
  wait
  i=1
  while [ $i -le $count ]; do
    if [ -s "$home.err$i" ]; then cat "$home.err$i"; failed=1; fi
    rm -f "$home.err$i"
    i=$((i + 1))
  done
}

failed=0
parallel dict learn zqxword@
parallel dict learn --hour zqxhour@
parallel corpus add "$home.corpus@"
parallel pages add page@.txt

learned=$("$velmora" --home "$home" dict learned | grep -c '^zqxword[0-9]*$')
hourLearned=$("$velmora" --home "$home" dict learned | grep -c '^zqxhour[0-9]*$')
hourListed=$(cat "$home"/Library/Preferences/*.json | grep -o '"zqxhour[0-9]*"' | sort -u | grep -c .)
lines=$("$velmora" --home "$home" corpus show | grep -c '^a corpus line from run [0-9]*\.$')
pages=$("$velmora" --home "$home" pages | cut -f1 | sort -n)
added=$(printf '%s\n' "$pages" | grep -c .)
distinct=$(printf '%s\n' "$pages" | sort -nu | grep -c .)
echo "learned $learned of $count, for an hour $hourLearned listed $hourListed, corpus lines $lines of $count, pages $added with $distinct distinct indexes"
rm -f "$home".corpus*
[ "$failed" -eq 0 ] && [ "$learned" -eq $count ] && [ "$hourLearned" -eq $count ] && [ "$hourListed" -eq $count ] && [ "$lines" -eq $count ] && [ "$added" -eq $count ] && [ "$distinct" -eq $count ]
