#!/bin/sh
# The libraries of rarely used features (network transfers, speech, PDF page
# boxes, text drawn into images and PDFs) are mapped by the commands that use them, and by no other: the
# loader's own record (LD_DEBUG=files) lists every object a process maps.
# A library that cannot be loaded makes its feature fail with a message
# that names it. Arguments: velmora, the loopback server, a home, a text file.
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
serve=$2
home=$3
text=$4
export VELMORA_LOG=0
rm -rf "$home"
mkdir -p "$home/broken"
: > "$home/broken/libcurl.so.4"
: > "$home/broken/libpoppler-cpp.so.0"
: > "$home/broken/libpangocairo-1.0.so.0"
status=0

# The heavy objects the command mapped, one a line, sorted; its output in $home/out.
mapped() {
    rm -f "$home"/ld.*
    LD_DEBUG=files LD_DEBUG_OUTPUT="$home/ld" "$@" > "$home/out" 2>&1
    cat "$home"/ld.* | grep -oE 'file=[^ ]*(libcurl|libespeak-ng|libpoppler|libvelmora-pdfpages|libpango)[^ ]*' \
        | sed 's/^file=//; s|.*/||; s/\.so.*/.so/' | sort -u | tr '\n' ' '
}
expect() {
    [ "$2" = "$3" ] || { echo "FAILED: $1 mapped '$2', expected '$3'"; status=1; }
}
expectOutput() {
    grep -q "$2" "$home/out" || { echo "FAILED: $1 printed:"; cat "$home/out"; status=1; }
}

expect "help" "$(mapped "$velmora" --help)" ""
expect "storage put" "$(mapped "$velmora" --home "$home" storage put "$text" letter.txt)" ""
# The start page asks for its online copy at every launch: libcurl comes with that transfer.
expect "launch" "$(mapped "$velmora" --home "$home" launch)" "libcurl.so "
# Leaving the app draws the open text page's thumbnail: pango comes with that.
expect "open" "$(mapped "$velmora" --home "$home" open letter.txt)" \
    "libcurl.so libpango-1.0.so libpangocairo-1.0.so libpangoft2-1.0.so "

expect "net get" "$(mapped "$serve" -- "$velmora" --home "$home" net get '{url}/hello.txt')" "libcurl.so "
expectOutput "net get" "^hello from loopback$"
expect "speak" "$(mapped "$velmora" --home "$home" speak 'Hello there.' -o "$home/out.wav")" "libespeak-ng.so "
expect "pdf" "$(mapped "$velmora" --home "$home" pdf "$text" -o "$home/Documents/letter.pdf")" \
    "libpango-1.0.so libpangocairo-1.0.so libpangoft2-1.0.so "
# The text page left open above draws its thumbnail as the PDF's page covers it.
expect "share print of a PDF" "$(mapped "$velmora" --home "$home" share print letter.pdf --json)" \
    "libpango-1.0.so libpangocairo-1.0.so libpangoft2-1.0.so libpoppler-cpp.so libpoppler.so libvelmora-pdfpages.so "
expectOutput "share print of a PDF" '"name":"letter.pdf","pages":[1-9]'

# Broken copies found first on the library path stand for missing libraries.
LD_LIBRARY_PATH="$home/broken" "$serve" -- "$velmora" --home "$home" net get '{url}/hello.txt' > "$home/out" 2>&1 \
    && { echo "FAILED: net get without libcurl succeeded"; status=1; }
expectOutput "net get without libcurl" "network transfers are unavailable (cannot load libcurl.so.4: "
# Without poppler a PDF reads as a broken one does: nothing printable, and the log says why.
VELMORA_LOG=1 LD_LIBRARY_PATH="$home/broken" "$velmora" --home "$home" share print letter.pdf --json > "$home/out" 2>&1 \
    && { echo "FAILED: share print without poppler succeeded"; status=1; }
expectOutput "share print without poppler" "cannot read PDF pages: cannot load .*libvelmora-pdfpages.so: .*libpoppler-cpp.so.0: "
expectOutput "share print without poppler" "print: the file holds nothing printable"

# Without pango the PDF is still written, its text laid out in no room, and the log says why.
VELMORA_LOG=1 LD_LIBRARY_PATH="$home/broken" "$velmora" --home "$home" pdf "$text" -o "$home/unlaid.pdf" > "$home/out" 2>&1
expectOutput "pdf without pango" "cannot lay text out: cannot load libpangocairo-1.0.so.0: "

[ $status -eq 0 ] && echo "loaded on first use"
exit $status
