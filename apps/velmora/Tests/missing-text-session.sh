# The session that velmora.texts.missingKeyFailsItsSession runs on an app
# whose table lacks one text: every step passes, so only that key fails it.
# Arguments as for session-expect.sh.
. "$(dirname "$0")/session-expect.sh"
expect 0 '^\* 0: .* \(start\)' V launch
echo "missing text session passed"
