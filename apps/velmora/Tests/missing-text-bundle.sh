# Sourced by the probes of a key without a text, with their first three
# arguments (the velmora program, the app's resources, a scratch folder):
# sets velmora, resources and scratch, and makes the scratch folder afresh
# with bundle/ in it: the app's resources (links to them) but for the start
# page's name, VLN_General_Untitled, taken out of the main table.
set -u
velmora=$1
resources=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch/bundle/en.lproj"
for entry in "$resources"/*; do
    [ "$(basename "$entry")" = en.lproj ] || ln -s "$entry" "$scratch/bundle/"
done
for table in "$resources"/en.lproj/*; do
    [ "$(basename "$table")" = Localizable.json ] || ln -s "$table" "$scratch/bundle/en.lproj/"
done
grep -v '"VLN_General_Untitled"' "$resources/en.lproj/Localizable.json" >"$scratch/bundle/en.lproj/Localizable.json"
