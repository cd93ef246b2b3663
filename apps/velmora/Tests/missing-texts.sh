# Sourced by the end-to-end scripts: the text keys their app runs show as
# their own text go to a file of the script's own (the localizer appends each
# key once per run; stderr alone would not do, a check may swallow it), and
# the script fails at its end when the file holds any. A script with an EXIT
# trap of its own calls missingTextsCheck at its end, with the status to keep.
missingTexts=$(mktemp "${TMPDIR:-/tmp}/velmora-missing-texts.XXXXXX") || exit 1
export VELMORA_MISSING_TEXTS="$missingTexts"
missingTextsCheck() {
    missingTextsStatus=${1:-$?}
    if [ -s "$missingTexts" ]; then
        sort -u "$missingTexts"
        echo "FAILED: the app showed text keys as their own text"
        missingTextsStatus=1
    fi
    rm -f "$missingTexts"
    exit $missingTextsStatus
}
trap missingTextsCheck EXIT
