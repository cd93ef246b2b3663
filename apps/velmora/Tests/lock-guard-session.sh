#!/bin/sh
# The app lock against a guesser and in front of the app: one wrong PIN per
# run still locks out on the third run (the count is kept in the keychain,
# so clearing the defaults file does not help); with the lock screen up,
# launch prints no page and a run's steps cannot type, save, read or change
# anything, each refusal one line naming the lock; the PIN on the lock
# screen opens it and the steps work again.
# Arguments: the velmora program and a scratch folder.
. "$(dirname "$0")/scratch-config-session.sh"

# A page with text the lock must hide.
expect 0 '' V launch
printf 'Velvet harbour lantern\n' >"$home/Documents/secret.txt"
expect 0 '' runSteps 'open secret.txt\nquit\n'
expect 0 'Velvet harbour lantern' V launch
expectIn 0 '^PIN set$' '4826\n4826\n' V lock set-pin

# Locked: launch shows no page, no name, no text.
out=$(V launch 2>&1)
[ "$out" = "locked" ] || { echo "FAILED: a locked launch printed: $out"; exit 1; }
out=$(V launch --json 2>&1)
if printf '%s' "$out" | grep -q 'Velvet\|secret'; then echo "FAILED: a locked launch --json showed the page: $out"; exit 1; fi
printf '%s' "$out" | grep -q '"locked": true' || { echo "FAILED: no lock in: $out"; exit 1; }

# Locked: no step reaches behind the lock screen; the text stays as it was.
lockLine='the app is locked: enter the PIN on the lock screen first'
for step in 'type Mole was here' 'save' 'dump bar' 'key cmd+a' 'copy-all' 'tap Open' 'url velmora://x-callback-url/append?text=x' 'close'; do
    expect 1 "^velmora: -:1: $lockLine" runSteps "$step\n"
done
expect 0 '^locked$' runSteps 'screen\nwait 1\nquit\n'
out=$(runSteps 'screen\n' 2>&1)
if printf '%s' "$out" | grep -q 'Velvet'; then echo "FAILED: screen showed the page behind the lock"; exit 1; fi
expect 0 'Velvet harbour lantern' cat "$home/Documents/secret.txt"
# The digits on the lock screen open it; then the page is there to type into.
expect 0 'VLNTextView: .*text length 23' runSteps 'tap 4\ntap 8\ntap 2\ntap 6\nwait 1\nscreen\n'

# One wrong PIN per run: the third run locks out, and the fourth, even with
# the defaults file cleared and the right PIN, finds the lock-out still running.
expectIn 1 'velmora: lock: wrong PIN' '0000\n' V lock verify
expectIn 1 'velmora: lock: wrong PIN' '0000\n' V lock verify
expectIn 3 'velmora: lock: locked out for 6[01] s' '0000\n' V lock verify
rm -f "$home/Library/Preferences/"*
expectIn 3 'velmora: lock: locked out for [0-9]+ s' '4826\n' V lock verify
echo "lock guard session passed"
