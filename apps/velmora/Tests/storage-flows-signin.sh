# Sourced by the storage flow sessions: a command whose steps come from a
# file while its sign-in page is answered on stdin, as a browser would.
# answerSignIn ARGS…: runs "velmora ARGS" with stdin on a pipe; once the
# sign-in page's address shows on stderr, curl follows it to the redirect
# (the Location header) and writes that to stdin. Its stdout is left in
# $signInOut, its stderr in $signInErr; the status is the command's.
answerSignIn() {
    work=$home.signin
    rm -rf "$work" && mkdir -p "$work" && mkfifo "$work/in"
    "$velmora" --home "$home" "$@" <"$work/in" >"$work/out" 2>"$work/err" &
    pid=$!
    exec 3>"$work/in"
    untilSignInPage "$work/err" $pid
    page=$(grep '^http' "$work/err" | head -n 1)
    redirect=$(curl -s -o /dev/null -D - "$page" | sed -n 's/^[Ll]ocation: //p' | tr -d '\r')
    printf '%s\n' "$redirect" >&3
    exec 3>&-
    wait $pid
    status=$?
    signInOut=$(cat "$work/out")
    signInErr=$(cat "$work/err")
    printf '%s\n%s\n' "$signInOut" "$signInErr" >>"$transcript"
    return $status
}

# signInPanel STEPS ARGS…: "velmora panel ARGS --script STEPS" through
# answerSignIn; its stdout in $panelOut, its stderr in $panelErr.
signInPanel() {
    steps=$1
    shift
    answerSignIn panel "$@" --script "$steps"
    status=$?
    panelOut=$signInOut
    panelErr=$signInErr
    return $status
}
