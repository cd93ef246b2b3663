#!/bin/sh
# A home named relative to the folder the command starts in works as an
# absolute one: a file handed over (`inbox`), a file URL into the Inbox (the
# command and a run's `url` step) are opened, and nothing stays in the Inbox.
# Arguments: the velmora program and a home folder (its parent is the work folder).
set -u
velmora=$1
base=$2
rm -rf "$base"
mkdir -p "$base/work"
cd "$base/work" || exit 1
printf 'handed words\n' >handed.txt
R() { "$velmora" --home h "$@"; }
check() {
    want=$1 pattern=$2
    shift 2
    out=$("$@" 2>&1)
    status=$?
    if [ "$status" != "$want" ] || ! printf '%s\n' "$out" | grep -Eq -- "$pattern"; then
        echo "FAILED: $* (exit $status, wanted $want and /$pattern/):"
        printf '%s\n' "$out"
        exit 1
    fi
}
inboxEmpty() {
    [ -z "$(ls -A h/Documents/Inbox 2>/dev/null)" ] || { echo "FAILED: $1 left in the Inbox:"; ls -A h/Documents/Inbox; exit 1; }
}

check 0 '' R launch
check 0 '^page [0-9]+ of [0-9]+: handed.txt' R inbox handed.txt
inboxEmpty "inbox"

mkdir -p h/Documents/Inbox
printf 'by address\n' >h/Documents/Inbox/address.txt
check 0 'result: file opened' R url "file://$PWD/h/Documents/Inbox/address.txt"
inboxEmpty "url"

printf 'in a run\n' >h/Documents/Inbox/run.txt
check 0 '' sh -c "printf 'url file://$PWD/h/Documents/Inbox/run.txt\nwait 1\n' | \"$velmora\" --home h run -"
check 0 'run.txt' R pages
inboxEmpty "the run's url step"

# A home given with dots and a trailing slash is the same home.
check 0 'handed.txt' "$velmora" --home ./h/../h/ pages
cd / && rm -rf "$base"
echo "relative home passed"
