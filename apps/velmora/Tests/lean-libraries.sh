#!/bin/sh
# The lean program's commands map only the libraries their work needs: the
# version, a text search and replace, and a conversion of a Word 97 file to
# text map no crypto library (the security layer loads them on first use),
# no XML parser (loaded by the readers that parse XML or HTML) and no SQLite
# (loaded when a store opens). A conversion of an HTML file does map the XML
# parser: the first use loads it, and the check can see it. The loader's own
# record (LD_DEBUG=files) lists every object a process maps.
# Arguments: velmora-lean, a home, a text file, a DOC file, an HTML file.
lean=$1
. "$(dirname "$0")/missing-texts.sh"
home=$2
text=$3
doc=$4
html=$5
export VELMORA_LOG=0
rm -rf "$home"
mkdir -p "$home"
status=0
loadedOnFirstUse='libcrypto|libsodium|libxml2|libsqlite3'

# check NAME NEEDED COMMAND…: the command succeeds, maps NEEDED (a pattern;
# "-" for none), and maps none of the other libraries loaded on first use.
check() {
    name=$1
    needed=$2
    shift 2
    rm -f "$home"/ld.*
    LD_DEBUG=files LD_DEBUG_OUTPUT="$home/ld" "$@" > "$home/out" 2>&1 \
        || { echo "FAILED: $name exited with an error:"; cat "$home/out"; status=1; }
    mapped=$(cat "$home"/ld.* | grep -oE "file=[^ ]*($loadedOnFirstUse)[^ ]*" | sed 's/^file=//' | sort -u)
    unexpected=$mapped
    if [ "$needed" != "-" ]; then
        unexpected=$(echo "$mapped" | grep -vE "$needed")
        echo "$mapped" | grep -qE "$needed" || { echo "FAILED: $name did not map $needed"; status=1; }
    fi
    unexpected=$(echo "$unexpected" | grep . | tr '\n' ' ')
    [ -z "$unexpected" ] || { echo "FAILED: $name mapped $unexpected"; status=1; }
}

check "version"          -       "$lean" --version
check "text search"      -       "$lean" --home "$home" text search "$text" the
check "text replace"     -       "$lean" --home "$home" text replace "$text" the a -o "$home/replaced.txt"
check "convert of a DOC" -       "$lean" --home "$home" convert "$doc" --to txt
check "convert of HTML"  libxml2 "$lean" --home "$home" convert "$html" --to txt

[ $status -eq 0 ] && echo "lean commands map no library they do not use"
exit $status
