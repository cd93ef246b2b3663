#!/bin/sh
# The right PIN typed while the lock screen's Touch ID sheet is up (it comes
# 0.75 s after the lock screen and answers Cancel a second later unless a
# `biometric` step answers it): the sheet goes, its answer is ignored and the
# unlock stands for the steps after it. The sheet shows on `screen`, and
# `biometric match` unlocks as the sensor would. Each run ends with the Lock
# button, so the next one starts locked.
# Arguments: the velmora program and a scratch folder.
. "$(dirname "$0")/scratch-config-session.sh"

expect 0 '' V launch
expectIn 0 '^PIN set$' '4826\n4826\n' V lock set-pin
expect 0 '^biometrics touch$' V lock status

# stillOpen STEPS: a run of STEPS, then a second on a new page and a look at
# the screen, then the Lock button; the page must show, not the lock.
stillOpen() {
    out=$(runSteps "$1wait 1\ntap New Page\nwait 1\nscreen\ntap Lock\n" 2>&1)
    status=$?
    printf '%s\n' "$out" >>"$transcript"
    if [ $status != 0 ] || printf '%s\n' "$out" | grep -q '^locked$' || ! printf '%s\n' "$out" | grep -q 'VLNTextView'; then
        echo "FAILED: the unlock did not stand after: $1 (exit $status):"
        printf '%s\n' "$out"
        exit 1
    fi
}

# The digits go in while the sheet is up, early and late in its second.
for wait in 0.8 1 1.2 1.5; do
    stillOpen "wait $wait\ntap 4\ntap 8\ntap 2\ntap 6\n"
done
# The sheet answered by the run: it shows while up, and a match unlocks.
expect 0 '^lock: biometric sheet up$' runSteps 'wait 1\nscreen\n'
stillOpen 'wait 1\nbiometric match\n'
# Answered ahead of its sheet: the next sheet matches.
stillOpen 'biometric match\nwait 2\n'
# A failed match costs an attempt; the PIN still opens.
expect 0 'attempt' runSteps 'biometric fail\nwait 2\nscreen\n'
stillOpen 'wait 3\ntap 4\ntap 8\ntap 2\ntap 6\n'
expect 1 'biometric needs match, fail or cancel' runSteps 'biometric maybe\n'
echo "lock races biometric session passed"
