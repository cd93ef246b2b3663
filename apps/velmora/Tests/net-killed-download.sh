#!/bin/sh
# `net get -o` killed with SIGKILL mid-way: its temporary download stays in
# tmp, named after the killed process, and the next command of any kind
# removes it; the output file never appears.
# Arguments: the velmora program, a home folder, the loopback server's address.
. "$(dirname "$0")/session-expect.sh"
url=$3
mkdir -p "$home"
killDownloadMidway "$velmora" --home "$home" net get "$url/endless" -o "$home/endless.bin"
expect 0 '' V accounts list
[ -z "$(ls -A "$home/tmp")" ] || { echo "FAILED: left in tmp: $(ls -A "$home/tmp")"; exit 1; }
[ ! -e "$home/endless.bin" ] || { echo "FAILED: the killed download left its output"; exit 1; }
echo "killed net download passed"
