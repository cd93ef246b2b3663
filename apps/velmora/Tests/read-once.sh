#!/bin/sh
# The conversions read their input once: the file is opened once, whatever
# its format, and no stage opens it again to learn its format or its parts.
# Usage: read-once.sh VELMORA HOME FILE… ; exit 77 (skipped) without strace
# or without leave to trace.
velmora=$1 home=$2
. "$(dirname "$0")/missing-texts.sh"
shift 2
command -v strace >/dev/null 2>&1 || { echo "strace is not installed"; exit 77; }
strace -f -o /dev/null true 2>/dev/null || { echo "strace may not trace here"; exit 77; }
# The leak checker of a sanitizer build cannot run under a tracer.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
log=$(mktemp) || exit 1
trap 'missingTextsStatus=$?; rm -f "$log"; missingTextsCheck $missingTextsStatus' EXIT
status=0
for file in "$@"; do
  if ! strace -f -e trace=openat -o "$log" "$velmora" --home "$home" convert "$file" --to txt >/dev/null 2>&1; then
    echo "FAIL: convert $file did not succeed"
    status=1
    continue
  fi
  opens=$(grep -F "\"$file\"" "$log" | grep -vc ENOENT)
  if [ "$opens" -ne 1 ]; then
    echo "FAIL: $file opened $opens times:"
    grep -F "\"$file\"" "$log"
    status=1
  else
    echo "ok: $file opened once"
  fi
done
exit $status
