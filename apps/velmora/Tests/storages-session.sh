#!/bin/sh
# velmora storages on a fresh home: the list, disabled rows and help pages.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

# The local storage first, then the cloud storages by name, open ones first (files picked in iCloud Drive
# need no sign-in); iCloud waits for its account.
expect 0 ' local open iCloud Drive icloud-drive open Box box closed Dropbox dropbox closed Evernote evernote closed Google Drive googledrive closed iCloud icloud disabled Not signed in OneDrive onedrive closed ownCloud owncloud closed WebDAV webdav closed $' \
  sh -c "'$velmora' --home '$home' storages | tr '\n' ' '"
expect 0 '"enabled": false' V storages --disabled webdav --json
expect 0 'WebDAV webdav disabled' V storages --disabled webdav
expect 1 'unknown storage type floppy' V storages --disabled floppy
# Help pages in the best of the preferred languages.
expect 0 '^https://de\.wikipedia\.org/wiki/WebDAV$' sh -c "'$velmora' --home '$home' storages help webdav --languages de-AT,en-US | head -1"
expect 0 'icloud/setup/ https' sh -c "'$velmora' --home '$home' storages help icloud --languages en | tr '\n' ' '"
expect 0 'viewlocale=pt_BR' V storages help local --languages pt
expect 0 'viewlocale=zh_TW' V storages help local --languages zh-Hant
expect 0 '^\{"fallback":"https://en\.wikipedia\.org/wiki/WebDAV","main":"https://en\.wikipedia\.org/wiki/WebDAV"\}$' \
  V storages help webdav --languages xx --json
expect 1 'unknown storage type' V storages help floppy
# The favourites and recent lists of the panels, with a scripted edit.
mkdir -p "$home/Documents/Notes"
printf x >"$home/Documents/Notes/a.txt"
printf y >"$home/Documents/b.txt"
V favourites add Notes >/dev/null && V favourites add Notes/a.txt >/dev/null && V recents add b.txt >/dev/null
expect 0 '^a.txt	On My Device: /Notes$' V browse --list favourites
expect 0 '"item":"/b.txt","name":"DXRecentItemsViewControllerDidSelectFileNotification"' sh -c "printf 'tap-row b.txt\n' | '$velmora' --home '$home' browse --list recent --script -"
expect 0 '' sh -c "printf 'tap-item Edit\ntap-row Notes\ntap-item Done\n' | '$velmora' --home '$home' browse --list favourites --script -"
out=$(V browse --list favourites)
case $out in *Notes/*) echo "FAILED: the unmarked favourite stayed: $out"; exit 1;; esac
expect 2 'not in \{favourites,recent\}' V browse --list other
echo "storages session passed"
