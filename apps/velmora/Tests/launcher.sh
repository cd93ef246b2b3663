#!/bin/sh
# The launcher runs velmora-app from its own folder with the heap's huge-page
# tunable added to the caller's tunables (a caller's own choice of it stays),
# the arguments as given, and fails in one line when the app is missing. The
# commands that need no app go to velmora-lean instead, markup html and text
# decode to velmora-quick, help never does.
# A copy of the launcher beside stand-in programs that print what they were given.
# Arguments: the launcher, a scratch folder.
launcher=$1
folder=$2
rm -rf "$folder"
mkdir -p "$folder"
cp "$launcher" "$folder/velmora"
cat > "$folder/velmora-app" <<'APP'
#!/bin/sh
printf '%s|' "${GLIBC_TUNABLES-unset}"
printf '[%s]' "$@"
APP
chmod +x "$folder/velmora-app"
cat > "$folder/velmora-lean" <<'LEAN'
#!/bin/sh
printf 'lean|'
LEAN
chmod +x "$folder/velmora-lean"
cat > "$folder/velmora-quick" <<'QUICK'
#!/bin/sh
printf 'quick|'
QUICK
chmod +x "$folder/velmora-quick"
status=0

check() {  # name, tunables of the caller ("-" for none), expected output
    if [ "$2" = "-" ]; then out=$(env -u GLIBC_TUNABLES "$folder/velmora" open 'a b.txt' --json)
    else out=$(GLIBC_TUNABLES=$2 "$folder/velmora" open 'a b.txt' --json); fi
    [ "$out" = "$3" ] || { echo "FAILED: $1: got '$out', expected '$3'"; status=1; }
}
check "no tunables" - "glibc.malloc.hugetlb=1|[open][a b.txt][--json]"
check "empty tunables" "" "glibc.malloc.hugetlb=1|[open][a b.txt][--json]"
check "other tunables" "glibc.malloc.tcache_count=0" "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1|[open][a b.txt][--json]"
check "the caller's choice" "glibc.malloc.hugetlb=0" "glibc.malloc.hugetlb=0|[open][a b.txt][--json]"

# Which program each command line reaches: the host's options and their
# values are skipped as the host skips them.
while IFS='|' read -r expected arguments; do
    # shellcheck disable=SC2086  # the arguments are words
    out=$("$folder/velmora" $arguments)
    case "$out" in
        lean\|*) got=lean ;;
        quick\|*) got=quick ;;
        *) got=app ;;
    esac
    [ "$got" = "$expected" ] || { echo "FAILED: '$arguments' reached $got, expected $expected"; status=1; }
done <<'ROUTES'
lean|--home h --version
lean|--version --verbose
lean|text search a.txt word
lean|--home h --verbose text replace a.txt a b
lean|convert a.doc --to txt
lean|--credentials c.json convert a.doc -o a.html --to html
app|convert a.doc --to pdf -o a.pdf
app|convert a.doc --to=epub -o a.epub
lean|dict suggest hosue --language en_US
lean|--home dict dict complete ho --language en_US
app|dict lookup house --language en_US --online http://127.0.0.1:9
app|dict lookup house --online=http://127.0.0.1:9 --language en_US
app|dict page house --language en_US
app|dict build words.txt
lean|markup read notes.md --size 12
quick|markup html notes.md --title Notes
quick|--home h --verbose markup html notes.md --size 12
quick|text decode a.txt
quick|--credentials c.json text decode --json a.txt
lean|text encode a.txt --to utf-16
lean|--version markup html notes.md
app|markup html --help
app|text decode a.txt -h
app|markup write runs.json
app|markup clean page.html
app|text search --help
app|text -h
app|help text
app|--help
app|launch
app|--home text launch
app|
ROUTES

# A bare --version is answered by the launcher itself, in the host's words.
out=$("$folder/velmora" --version)
case "$out" in
    "velmora "[0-9]*.[0-9]*.[0-9]*) ;;
    *) echo "FAILED: --version printed '$out'"; status=1 ;;
esac

rm "$folder/velmora-lean" "$folder/velmora-quick"
rm "$folder/velmora-app"
out=$("$folder/velmora" --help 2>&1)
code=$?
[ $code -eq 127 ] || { echo "FAILED: a missing app exits $code"; status=1; }
case "$out" in
    "velmora: cannot run $folder/velmora-app: No such file or directory") ;;
    *) echo "FAILED: a missing app printed '$out'"; status=1 ;;
esac

[ $status -eq 0 ] && echo "launcher passes everything on"
exit $status
