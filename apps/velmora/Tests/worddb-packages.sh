#!/bin/sh
# Builds a subset of each language's word database from the installed Debian
# word lists and thesauri: the build must succeed, the file must hold as many
# rows as the report says, related ids and phrases must be there, and no
# temporary file may be left beside the output.
# usage: worddb-packages.sh VELMORA OUTPUT_FOLDER
set -u
velmora=$1
. "$(dirname "$0")/missing-texts.sh"
out=$2
rm -rf "$out"
mkdir -p "$out/home"
failed=0

check() {
  language=$1 words=$2 thesaurus=$3 prefixes=$4
  upper=$(printf '%s' "$language" | tr a-z A-Z)
  db="$out/WordDB_$upper.zvb"
  if ! "$velmora" --home "$out/home" dict build --language "$language" --words "$words" --thesaurus "$thesaurus" \
       --subset "$prefixes" -o "$db" --json >"$out/report.json" 2>"$out/err"; then
    echo "$language: build failed: $(cat "$out/err")"; failed=1; return
  fi
  python3 - "$db" "$out/report.json" "$language" <<'EOF' || failed=1
import json, sqlite3, sys
db, report, language = sys.argv[1], json.load(open(sys.argv[2])), sys.argv[3]
con = sqlite3.connect("file:" + db + "?mode=ro", uri=True)
rows = con.execute("select count(*) from Words").fetchone()[0]
ids = [r[0] for r in con.execute("select wid from Words order by wid")]
links = sum(max(0, len(w.split(";")) - 2) for (w,) in con.execute("select wsw from Words"))
phrases = con.execute("select count(*) from Words where wwo like '% %'").fetchone()[0]
problems = []
if rows != report["rows"]: problems.append("rows %d, reported %d" % (rows, report["rows"]))
if ids != list(range(1, rows + 1)): problems.append("ids are not 1..%d" % rows)
if links != report["links"]: problems.append("links %d, reported %d" % (links, report["links"]))
if phrases != report["phrases"]: problems.append("phrases %d, reported %d" % (phrases, report["phrases"]))
if links == 0 or phrases == 0: problems.append("no related ids or no phrases")
for problem in problems: print(language + ": " + problem)
sys.exit(1 if problems else 0)
EOF
}

check en /usr/share/dict/american-english /usr/share/mythes/th_en_US_v2.dat house,home
check de /usr/share/dict/ngerman /usr/share/mythes/th_de_DE_v2.dat haus,heim
check fr /usr/share/dict/french /usr/share/mythes/thes_fr.dat maison,agent
check es /usr/share/dict/spanish /usr/share/mythes/th_es_ES_v2.dat casa,hogar

leftovers=$(find "$out" -maxdepth 1 -name '.*building*')
if [ -n "$leftovers" ]; then echo "temporary files left: $leftovers"; failed=1; fi

# Errors: one line on stderr, 2 for usage, 1 otherwise, and no output.
expect() {
  status=$1 message=$2
  shift 2
  "$velmora" --home "$out/home" "$@" >/dev/null 2>"$out/err"
  got=$?
  if [ $got -ne "$status" ] || ! grep -q "$message" "$out/err" || [ "$(wc -l <"$out/err")" -ne 1 ]; then
    echo "$*: exit $got, wanted $status with '$message': $(cat "$out/err")"; failed=1
  fi
}
expect 1 "unknown language: xx" dict build --language xx --words /usr/share/dict/ngerman -o "$out/x.zvb"
expect 1 "cannot read the word list" dict build --language de --words "$out/missing.txt" -o "$out/x.zvb"
expect 1 "output folder does not exist" dict build --language de --words /usr/share/dict/ngerman -o "$out/no/x.zvb"
expect 2 "go together" dict build --language de --words /usr/share/dict/ngerman --sample 5 -o "$out/x.zvb"
if [ -e "$out/x.zvb" ] || [ -e "$out/no" ]; then echo "a failed build left output"; failed=1; fi
rm -f "$out/err" "$out/report.json"
exit $failed
