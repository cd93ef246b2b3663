# The app lock end to end: velmora lock status, set-pin, verify, remove and
# launch on one home, then a search of every output, the log (Library/Logs),
# the defaults files and the configuration folder for the PINs' digits.
# Arguments: the velmora program and a scratch folder.
. "$(dirname "$0")/scratch-config-session.sh"

expect 0 '^activated no$' V lock status
expect 0 'biometrics (none|touch|face)' V lock status
expectIn 1 'velmora: lock: the PIN must be 4 digits' '12a4\n12a4\n' V lock set-pin
expectIn 1 'velmora: lock: the PIN must be 4 digits' '73915\n' V lock set-pin
expectIn 1 'velmora: lock: the two PINs differ' '7391\n7392\n' V lock set-pin
expect 0 '^activated no$' V lock status
expectIn 0 '^PIN set$' '7391\n7391\n' V lock set-pin
expect 0 '^\{"activated":true,"lockedOutUntil":null,"autoLock":5(\.0)?,"security":1,"biometrics":"[a-z]+"\}$' V lock status --json
expect 0 '^locked$' V launch
expectIn 0 '' '7391\n' V lock verify
expectIn 1 'velmora: lock: wrong PIN' '0000\n' V lock verify
# Not four digits: refused, and no attempt is counted.
expectIn 1 'velmora: lock: the PIN must be 4 digits' '73a1\n' V lock verify
# Changing asks the current PIN first.
expectIn 1 'velmora: lock: wrong PIN' '1111\n8264\n8264\n' V lock set-pin
expectIn 0 '^PIN set$' '7391\n8264\n8264\n' V lock set-pin
expectIn 1 'velmora: lock: wrong PIN' '7391\n' V lock verify
expectIn 0 '' '8264\n' V lock verify
expectIn 0 '^PIN removed$' '8264\n' V lock remove
expect 0 '^activated no$' V lock status
if V launch | grep -q '^locked$'; then echo "FAILED: locked without a PIN"; exit 1; fi
expectIn 0 '^PIN set$' '7391\n7391\n' V lock set-pin
# Three wrong PINs on one lock screen lock out for 61 s (security 1), across runs.
expectIn 3 'velmora: lock: locked out for 6[01] s' '0000\n0000\n0000\n' V lock verify
expectIn 3 'velmora: lock: locked out for [0-9]+ s' '7391\n' V lock verify
expect 0 '^locked-out-until [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$' V lock status

# The files of the home holding $1 once the numbers a run picks by chance are
# left out: process and thread ids in the log's line heads, code addresses and
# object ids. A PIN's digits turn up in those now and then (a pid of 17391).
filesHolding() {
    grep -rla "$1" "$scratch/home" "$scratch/config" | while read -r file; do
        if LC_ALL=C sed -E 's/\[[0-9]+:[0-9]+\]//g; s/0x[0-9a-fA-F]+//g
                s/[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}//g' "$file" | grep -qa "$1"; then
            echo "$file"
        fi
    done
}

# The digits show up nowhere in clear: outputs, the log, the defaults, the keychain files.
for pin in 7391 8264; do
    if grep -q "$pin" "$transcript"; then echo "FAILED: PIN $pin in the output"; exit 1; fi
    found=$(filesHolding "$pin")
    if [ -n "$found" ]; then echo "FAILED: PIN $pin in a file: $found"; exit 1; fi
done
[ -s "$scratch/home/Library/Logs/velmora.log" ] || { echo "FAILED: no log written"; exit 1; }
echo "lock session passed"
