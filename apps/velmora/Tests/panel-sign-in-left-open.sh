#!/bin/sh
# A panel whose script ends while a Dropbox sign-in cannot go on, which no
# user answers in a scripted run: the command ends at once with the panel
# still open and says what it shows, the alert of a sign-in without the
# service's app key, or the sign-in page waiting for the address it sends
# the user to. A run that waited for an answer fails by the test's timeout.
# Arguments: the velmora program, a home folder, a file to save.
. "$(dirname "$0")/session-expect.sh"

expect 0 '' V launch
for panel in "open" "save --name Draft --ext txt --from '$sample'"; do
    expect 1 '^velmora: the panel is still open after the script, showing the alert "Error: The folder could not be listed\."$' \
      sh -c "printf 'tap-row Dropbox\nwait 1\n' | env -u VELMORA_DROPBOX_APP_KEY '$velmora' --home '$home' panel $panel --script -"
    expect 1 '^velmora: the panel is still open after the script, its sign-in page waiting for the address it sends you to$' \
      sh -c "printf 'tap-row Dropbox\nwait 1\n' | VELMORA_DROPBOX_APP_KEY=panel-test-key '$velmora' --home '$home' panel $panel --script -"
    printf '%s\n' "$out" | grep -q '^https://[^ ]*client_id=panel-test-key' || { echo "FAILED: no sign-in address: $out"; exit 1; }
done
echo "panel sign-in left open session passed"
