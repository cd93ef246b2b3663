#!/bin/sh
# The files the dictionary maps, damaged as a disk damages them: one bit
# flipped at offsets spread over the whole file, its date kept as it was.
# After each damage "dict lookup" answers (exit 0, a rating first) or refuses
# with one line on stderr (exit 1); it never dies of a signal. A damaged
# index is built again whole: after the last damage it is the file it was.
# The files are the spelling index of the installed en_US dictionary, and the
# correction index and the file of a word database built here.
# Usage: damaged-word-files.sh VELMORA WORK WORDS THESAURUS
velmora=$1 work=$2 words=$3 thesaurus=$4
. "$(dirname "$0")/missing-texts.sh"
rm -rf "$work"
mkdir -p "$work/databases" || exit 1
home="$work/home" databases="$work/databases"
out="$work/out.txt" err="$work/err.txt"
status=0

lookup() {
    "$velmora" --home "$home" dict lookup "$1" --language en_US --databases "$databases" >"$out" 2>"$err"
}

"$velmora" --home "$home" dict build --language en --words "$words" --thesaurus "$thesaurus" \
    -o "$databases/WordDB_EN.zvb" >/dev/null || { echo "FAIL: the word database was not built"; exit 1; }
# The first lookups build the indexes (corrections of a misspelt word need them).
lookup hosue && lookup house || { echo "FAIL: the lookup before any damage failed:"; cat "$err"; exit 1; }

# Flips bit 6 of the byte at OFFSET of FILE (the highest byte of a
# little-endian 32-bit field when OFFSET is 3 past a multiple of 4).
flip() {
    python3 -c 'import sys
path, at = sys.argv[1], int(sys.argv[2])
with open(path, "r+b") as f:
    f.seek(at)
    b = f.read(1)[0]
    f.seek(at)
    f.write(bytes([b ^ 0x40]))' "$1" "$2"
}

# damage FILE PARTS [rebuilt]: one damage at each of the offsets size*k/PARTS.
damage() {
    file=$1 parts=$2 rebuilt=$3
    [ -f "$file" ] || { echo "FAIL: no file $file"; status=1; return; }
    pristine="$work/pristine"
    cp -p "$file" "$pristine"
    size=$(wc -c <"$file")
    k=1
    while [ $k -lt "$parts" ]; do
        at=$(( (size * k / parts) / 4 * 4 + 3 ))
        cp -p "$pristine" "$file"
        flip "$file" $at
        touch -r "$pristine" "$file"
        word=house
        [ $((k % 2)) -eq 0 ] && word=hosue
        lookup $word
        code=$?
        name="$(basename "$file") at $at ($word)"
        if [ $code -eq 0 ] && head -1 "$out" | grep -q '^rating: '; then
            :
        elif [ $code -eq 1 ] && [ "$(wc -l <"$err")" -eq 1 ] && [ ! -s "$out" ]; then
            echo "refused: $name: $(cat "$err")"
        else
            echo "FAIL: $name: exit $code"
            head -3 "$out" "$err"
            status=1
        fi
        k=$((k + 1))
    done
    if [ -n "$rebuilt" ] && ! cmp -s "$file" "$pristine"; then
        echo "FAIL: $(basename "$file") was not built again whole"
        status=1
    fi
    cp -p "$pristine" "$file"
    rm -f "$pristine"
}

spelling=$(ls "$databases"/Spelling_en_US_*.idx 2>/dev/null | head -1)
damage "${spelling:-$databases/Spelling_en_US_*.idx}" 20 rebuilt
damage "$databases/WordDB_EN.corrections.idx" 16 rebuilt
damage "$databases/WordDB_EN.zvb" 16
[ $status -eq 0 ] && echo "damaged word files passed"
exit $status
