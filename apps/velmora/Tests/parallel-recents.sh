#!/bin/sh
# Twenty processes record twenty files as recent at the same moment; every
# one must exit 0 and every entry must be listed afterwards. Several writers
# of the one library store are normal (the host run twice, the extensions).
# usage: parallel-recents.sh VELMORA HOME
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
home=$2
count=20
rm -rf "$home"
"$velmora" --home "$home" storage mkdir Work >/dev/null || exit 1
i=1
while [ $i -le $count ]; do
  printf 'file %s\n' $i > "$home.in"
  "$velmora" --home "$home" storage put "$home.in" "Work/f$i.txt" >/dev/null || exit 1
  i=$((i + 1))
done
rm -f "$home.in"
i=1
while [ $i -le $count ]; do
  ( "$velmora" --home "$home" recents add "Work/f$i.txt" || echo "run $i exited $?" ) >"$home.out$i" 2>&1 &
  i=$((i + 1))
done
wait
failed=0
i=1
while [ $i -le $count ]; do
  if [ -s "$home.out$i" ]; then cat "$home.out$i"; failed=1; fi
  rm -f "$home.out$i"
  i=$((i + 1))
done
listed=$("$velmora" --home "$home" recents | grep -c '^Work/f')
echo "listed $listed of $count"
[ "$failed" -eq 0 ] && [ "$listed" -eq $count ]
