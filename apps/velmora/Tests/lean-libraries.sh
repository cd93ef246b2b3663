#!/bin/sh
# The lean program's commands map only the libraries their work needs: the
# version, a text search and replace, and a conversion of a Word 97 file to
# text map neither crypto library (the security layer loads them on first
# use). The loader's own record (LD_DEBUG=files) lists every object a
# process maps. Arguments: velmora-lean, a home, a text file, a DOC file.
lean=$1
home=$2
text=$3
doc=$4
export VELMORA_LOG=0
rm -rf "$home"
mkdir -p "$home"
status=0

# Runs the command (name first) and fails when it fails or maps a crypto library.
check() {
    name=$1
    shift
    rm -f "$home"/ld.*
    LD_DEBUG=files LD_DEBUG_OUTPUT="$home/ld" "$@" > "$home/out" 2>&1 \
        || { echo "FAILED: $name exited with an error:"; cat "$home/out"; status=1; }
    found=$(cat "$home"/ld.* | grep -oE 'file=[^ ]*(libcrypto|libsodium)[^ ]*' | sed 's/^file=//' | sort -u | tr '\n' ' ')
    [ -z "$found" ] || { echo "FAILED: $name mapped $found"; status=1; }
}

check "version" "$lean" --version
check "text search" "$lean" --home "$home" text search "$text" the
check "text replace" "$lean" --home "$home" text replace "$text" the a -o "$home/replaced.txt"
check "convert of a DOC" "$lean" --home "$home" convert "$doc" --to txt

[ $status -eq 0 ] && echo "lean commands map no crypto library"
exit $status
