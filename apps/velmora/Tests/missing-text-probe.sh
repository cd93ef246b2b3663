# A session whose app run shows a key without a text fails, naming the key,
# although each of its steps passed: the app runs on its own resources but
# for the start page's name, taken out of its table.
# Arguments: the velmora program, the app's resources, a scratch folder.
. "$(dirname "$0")/missing-text-bundle.sh"

out=$(VELMORA_BUNDLE="$scratch/bundle" sh "$(dirname "$0")/missing-text-session.sh" "$velmora" "$scratch/home" /dev/null 2>&1)
status=$?
fail() { echo "FAILED: $1 (exit $status):"; printf '%s\n' "$out"; exit 1; }
case $out in *"missing text session passed"*) ;; *) fail "a step of the session failed" ;; esac
[ "$status" -ne 0 ] || fail "the session passed"
printf '%s\n' "$out" | grep -qx 'FAILED: the app showed text keys as their own text' || fail "the session did not say why"
printf '%s\n' "$out" | grep -q 'key "VLN_General_Untitled" in the table "Localizable"$' || fail "the session did not name the key"
echo "a key without a text fails its session"
