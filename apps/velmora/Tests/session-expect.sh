# The check of the end-to-end session scripts, sourced by them; each
# command's output is kept in $transcript (for the password check at the end).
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

# Fails the session when the password shows in any output or log line.
checkNoPassword() {
    if grep -q -- "$DAV_PASSWORD" "$transcript"; then
        echo "FAILED: the password appeared in the output"
        exit 1
    fi
}
