#!/bin/sh
# velmora favourites and recents on files and folders of a WebDAV account, on
# a fresh Apache (started by velmora-dav-serve): adding by display path,
# listing by storage and path, the list screen and the open panel reading
# them back, and removing without asking the server.
# Arguments: the velmora program, a home folder, a local file to upload.
. "$(dirname "$0")/session-expect.sh"

bytes=$(wc -c <"$sample" | tr -d ' ')
expect 1 'error 1: no WebDAV account' V favourites add --storage webdav /Notes/a.txt
expect 0 'connected' sh -c "echo '$DAV_PASSWORD' | '$velmora' --home '$home' accounts add webdav --server '$DAV_URL' --user ann"
expect 0 '' V storage --storage webdav mkdir /Notes
expect 0 '' V storage --storage webdav put "$sample" /Notes/a.txt

expect 0 '' V favourites add --storage webdav /Notes/a.txt
expect 0 '' V favourites add --storage webdav Notes/
expect 1 '^velmora: error 6: ' V favourites add --storage webdav /Notes/none.txt
expect 0 '^webdav:/Notes/$' V favourites
expect 0 '^webdav:/Notes/a.txt$' V favourites
expect 0 '"storage": "webdav"' V favourites --json
expect 0 '' V recents add --storage webdav /Notes/a.txt
expect 1 'not a file: /Notes' V recents add --storage webdav /Notes
expect 0 '^webdav:/Notes/a.txt$' V recents
# The list screens and the open panel take the stored items as they are.
expect 0 '^a.txt	WebDAV: /Notes$' V browse --list recent
expect 0 "^/Notes/a.txt EditOriginalFile FavouriteFile $bytes\$" sh -c \
    "printf 'tap-row a.txt\ntap-tool Open\nwait 1\n' | '$velmora' --home '$home' panel open --initial favourites --script -"

# Removing needs no server: the item is found by storage and display path.
expect 0 '' V favourites remove --storage webdav /Notes/a.txt
expect 1 'not a favourite: webdav:/Notes/a.txt' V favourites remove --storage webdav /Notes/a.txt
expect 0 '^webdav:/Notes/$' V favourites
checkNoPassword
echo "library webdav session passed"
