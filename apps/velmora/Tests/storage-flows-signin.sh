# Sourced by the storage flow sessions: a panel whose steps come from a
# file while its sign-in page is answered on stdin, as a browser would.
# signInPanel STEPS ARGS…: runs "velmora panel ARGS --script STEPS" with
# stdin on a pipe; once the sign-in page's address shows on stderr, curl
# follows it to the redirect (the Location header) and writes that to stdin.
# The panel's stdout is left in $panelOut, its stderr in $panelErr; the
# status is the panel's.
signInPanel() {
    steps=$1
    shift
    work=$home.signin
    rm -rf "$work" && mkdir -p "$work" && mkfifo "$work/in"
    "$velmora" --home "$home" panel "$@" --script "$steps" <"$work/in" >"$work/out" 2>"$work/err" &
    pid=$!
    exec 3>"$work/in"
    tries=0
    until grep -q '^http' "$work/err" 2>/dev/null || [ $tries -ge 200 ]; do sleep 0.1; tries=$((tries + 1)); done
    page=$(grep '^http' "$work/err" | head -n 1)
    redirect=$(curl -s -o /dev/null -D - "$page" | sed -n 's/^[Ll]ocation: //p' | tr -d '\r')
    printf '%s\n' "$redirect" >&3
    exec 3>&-
    wait $pid
    status=$?
    panelOut=$(cat "$work/out")
    panelErr=$(cat "$work/err")
    printf '%s\n%s\n' "$panelOut" "$panelErr" >>"$transcript"
    return $status
}
