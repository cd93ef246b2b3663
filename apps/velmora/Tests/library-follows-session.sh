#!/bin/sh
# The library's recents and favourites follow a rename, a move and a delete
# of their items, and keep following after the process has ended.
# Arguments: the velmora program and a scratch folder.
. "$(dirname "$0")/scratch-config-session.sh"

printf 'words\n' >"$scratch/a.txt"
expect 0 '' V storage mkdir Work
expect 0 '' V storage put "$scratch/a.txt" Work/a.txt
expect 0 '' V storage put "$scratch/a.txt" Work/b.txt
expect 0 '' V recents add Work/a.txt
expect 0 '' V favourites add Work/a.txt
expect 0 '' V favourites add Work/b.txt
expect 0 '' V favourites add Work

# Each line: the command, then what favourites and recents list after it.
check() {
    favourites=$(V favourites | tr '\n' ' ')
    recents=$(V recents | tr '\n' ' ')
    [ "$favourites" = "$1" ] || { echo "FAILED: favourites after $2: '$favourites', wanted '$1'"; exit 1; }
    [ "$recents" = "$3" ] || { echo "FAILED: recents after $2: '$recents', wanted '$3'"; exit 1; }
}
check 'Work/ Work/b.txt Work/a.txt ' 'the start' 'Work/a.txt '
expect 0 '' V storage rename Work/a.txt c.txt
check 'Work/ Work/b.txt Work/c.txt ' 'a file renamed' 'Work/c.txt '
expect 0 '' V storage rm Work/b.txt
check 'Work/ Work/c.txt ' 'a file removed' 'Work/c.txt '
expect 0 '' V storage rename Work Desk
check 'Desk/ Work/c.txt ' 'the folder renamed' 'Work/c.txt '
expect 0 '' V storage rm Desk
check 'Work/c.txt ' 'the folder removed' 'Work/c.txt '
echo "library follows session passed"
