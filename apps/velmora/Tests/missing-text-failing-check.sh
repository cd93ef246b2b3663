# A check of a command that must fail fails when the app showed a key without
# a text on its way to the expected failure: run through the command checker
# as velmora_failing_check registers it, on the app's own resources but for
# the start page's name, taken out of its table. The command fails as
# expected either way (exit 1 and its line), which CTest's WILL_FAIL would
# have counted as a pass; the checker names the key, from the output or, when
# the command hides its stderr, from the record $VELMORA_MISSING_TEXTS names.
# Arguments: the velmora program, the app's resources, a scratch folder,
# the command checker (cmake/CheckCommand.cmake).
. "$(dirname "$0")/missing-text-bundle.sh"
checker=$4
line='velmora: open: no such file: none\.txt'
# check HOME PROGRAM ARGUMENTS: the failing check of opening a missing file on a fresh home.
check() {
    rm -rf "$1"
    cmake "-DCOMMAND=$2" "-DARGS=$3" -DSTATUS=1 "-DMATCH=$line" -P "$checker" 2>&1
}
fail() { echo "FAILED: $1:"; printf '%s\n' "$out"; exit 1; }
# The checker's error names the key and the status (cmake wraps its lines).
namesTheKey() { printf '%s\n' "$out" | tr -s ' \n' '  ' | grep -q 'CMake Error at [^ ]* (message): no text for the text key "VLN_General_Untitled" in the table "Localizable" (exit status 1):'; }

out=$(check "$scratch/home" "$velmora" "--home;$scratch/home;open;none.txt") || fail "the check failed on the whole texts"
out=$(VELMORA_BUNDLE="$scratch/bundle" "$velmora" --home "$scratch/home-alone" open none.txt 2>&1)
[ $? -eq 1 ] && printf '%s\n' "$out" | grep -q "^$line\$" || fail "the command did not fail as the check expects"
out=$(VELMORA_BUNDLE="$scratch/bundle" check "$scratch/home" "$velmora" "--home;$scratch/home;open;none.txt") &&
  fail "the check passed although the app showed a key without a text"
namesTheKey || fail "the check did not name the key"
# The command's stderr hidden: the record file still tells.
out=$(VELMORA_BUNDLE="$scratch/bundle" VELMORA_MISSING_TEXTS="$scratch/record" check "$scratch/home" sh \
  "-c;exec \"\$0\" \"\$@\" 2>/dev/null;$velmora;--home;$scratch/home;open;none.txt") &&
  fail "the check passed although the record holds a key without a text"
namesTheKey || fail "the check did not name the recorded key"
echo "a failing check fails on a key without a text"
