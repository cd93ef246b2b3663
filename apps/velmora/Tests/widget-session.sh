#!/bin/sh
# End-to-end check of the widget over the app group the app writes: a shared
# text becomes a page, the app's records list it, the Intents extension
# offers it, placed widgets rotate its lines across timeline requests of one
# process, snapshots do not move on, the view's values follow the
# configuration, and the passage reaches the diagnostic lines only with --debug.
# Arguments: the velmora program, a scratch folder.
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
V() { VELMORA_LOG=0 "$velmora" --home "$scratch/home" "$@"; }
fail() { echo "FAILED: $*"; exit 1; }

V launch >/dev/null 2>&1 || fail "first launch"
V widget documents >"$scratch/none" 2>/dev/null || fail "documents before any text page"
V share add --new "$(printf 'Alpha line\nBeta line\n\nGamma passage')" >/dev/null || fail "share add"
V launch >/dev/null 2>&1 || fail "launch with the shared text"

out=$(V widget documents --json 2>"$scratch/documents.err") || fail "documents"
grep -q "VLNW.VLNOpenDocuments.getDocuments() = " "$scratch/documents.err" || fail "documents: no diagnostic line"
id=$(printf '%s\n' "$out" | sed -n 's/.*"identifier": "\(Auto-Backups\/[^"]*\)".*/\1/p' | tail -1)
[ -n "$id" ] || fail "documents: no listed page: $out"

[ "$(V widget add --document "$id" --method 6 --rotation 1 2>/dev/null)" = W1 ] || fail "add W1"
[ "$(V widget add --document "$id" --method 7 --theme 3 --font-size 2 --compact --show-date 2>/dev/null)" = W2 ] || fail "add W2"
[ "$(V widget add --document Auto-Backups/gone.txt 2>/dev/null)" = W3 ] || fail "add W3"
V widget list | grep -q "^W2 $id method 7 rotation 0 font-size 2 theme 3 compact show-date$" || fail "list: $(V widget list)"

out=$(V widget timeline --widget W1 --repeat 4 2>"$scratch/timeline.err") || fail "timeline"
[ "$(printf '%s\n' "$out" | sed -n '2p;4p;6p;8p' | tr '\n' '|')" = "Alpha line|Beta line|Gamma passage|Alpha line|" ] ||
    fail "timeline rotation: $out"
printf '%s\n' "$out" | head -1 | grep -Eq '^W1 [0-9T:-]+Z [0-9T:-]+Z$' || fail "timeline header: $out"
grep -q "Text with 10 chars is provided. (…)" "$scratch/timeline.err" || fail "timeline log line: $(cat "$scratch/timeline.err")"
grep -q "Alpha" "$scratch/timeline.err" && fail "passage text logged without --debug"
V widget timeline --widget W1 --debug 2>&1 >/dev/null | grep -q "Text with 10 chars is provided. (Alpha line…)" || fail "--debug log line"

# Each process starts its rotation again; a snapshot shows the next part without moving on.
out=$(V widget snapshot --widget W1 --json 2>/dev/null) || fail "snapshot"
printf '%s\n' "$out" | grep -q '"text": "Alpha line"' || fail "snapshot: $out"
out=$(V widget timeline --json 2>/dev/null) || fail "timeline of every widget"
printf '%s\n' "$out" | grep -q '"text": "Alpha line | Beta line"' || fail "compact passage: $out"
printf '%s\n' "$out" | grep -q '"text": "This document is no longer open' || fail "unknown document: $out"
V widget snapshot --preview 2>/dev/null | grep -q "A passage of your document" || fail "preview"
V widget placeholder 2>/dev/null | grep -q "Your text appears here." || fail "placeholder"

out=$(V widget view --widget W2 --json 2>/dev/null) || fail "view"
for field in '"fontSize": 10.0' '"minScale": 1.0' '"weight": "thin"' '"padding": -2.0' '"timeVisible": true'; do
    printf '%s\n' "$out" | grep -q "$field" || fail "view: $field missing in $out"
done

V widget remove W3 >/dev/null || fail "remove"
V widget remove W3 2>/dev/null && fail "removing twice succeeded"
V widget view --widget W3 --json 2>/dev/null && fail "view of a removed widget succeeded"
# The app reads the placed widgets' documents when it becomes active.
V widgets | grep -q "placed widgets show: 2" || fail "app's used documents: $(V widgets)"
echo "widget session passed"
