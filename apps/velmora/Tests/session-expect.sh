# What the end-to-end session scripts share, sourced by them with their
# arguments (the velmora program, a home folder, a local file to upload):
# a fresh home, V to run velmora there, and the checks. Each command's output
# is kept in $transcript (for the password check at the end).
set -u
velmora=$1
home=$2
sample=$3
transcript=$home.transcript
rm -rf "$home" "$transcript"
. "$(dirname "$0")/missing-texts.sh"
V() { "$velmora" --home "$home" "$@"; }
# runSteps STEPS: one app run of STEPS (printf escapes) on the home.
runSteps() { printf "$1" | "$velmora" --home "$home" run -; }

# expect STATUS PATTERN COMMAND…: the command exits with STATUS (0 or 1) and prints PATTERN (stdout or stderr).
expect() {
    want=$1 pattern=$2
    shift 2
    out=$("$@" 2>&1)
    status=$?
    printf '%s\n' "$out" >>"$transcript"
    if [ "$status" != "$want" ] || ! printf '%s\n' "$out" | grep -Eq -- "$pattern"; then
        echo "FAILED: $* (exit $status, wanted $want and /$pattern/):"
        printf '%s\n' "$out"
        exit 1
    fi
}

# expectIn STATUS PATTERN INPUT COMMAND…: as expect, with INPUT (printf escapes) on stdin.
expectIn() {
    want=$1 pattern=$2 input=$3
    shift 3
    printf "$input" | expect "$want" "$pattern" "$@" || exit 1
}

# untilSignInPage FILE PID: waits until a sign-in page's address shows in
# FILE (the command's stderr) or the command PID has ended. A slow start
# under load only waits longer; the test's own timeout bounds it.
untilSignInPage() {
    until grep -q '^http' "$1" 2>/dev/null; do
        kill -0 "$2" 2>/dev/null || return 0
        sleep 0.1
    done
}

# untilFile FILE: waits until FILE exists (another process's sign); fails
# after two minutes of waiting.
untilFile() {
    tries=0
    until [ -e "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 1200 ] || { echo "FAILED: $1 never appeared"; exit 1; }
        sleep 0.1
    done
}

# killDownloadMidway COMMAND…: starts the command, kills it with SIGKILL once
# its download has a file in $home/tmp, and checks that the file is named
# after the killed process (so that the next command may remove it).
killDownloadMidway() {
    "$@" 2>/dev/null &
    getter=$!
    tries=0
    until ls "$home/tmp" 2>/dev/null | grep -q '^download-'; do
        tries=$((tries + 1))
        [ "$tries" -le 1200 ] || { echo "FAILED: the download never started: $*"; kill -9 "$getter"; exit 1; }
        sleep 0.1
    done
    kill -9 "$getter"
    wait "$getter" 2>/dev/null
    ls "$home/tmp" | grep -q "^download-$getter-" || { echo "FAILED: no download named after the killed process: $(ls -A "$home/tmp")"; exit 1; }
}

# Fails the session when the password shows in any output or log line.
checkNoPassword() {
    if grep -q -- "$DAV_PASSWORD" "$transcript"; then
        echo "FAILED: the password appeared in the output"
        exit 1
    fi
}
