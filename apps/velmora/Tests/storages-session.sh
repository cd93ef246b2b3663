#!/bin/sh
# velmora storages on a fresh home: the list, disabled rows and help pages.
# Arguments: the velmora program, a home folder, a file (unused here).
. "$(dirname "$0")/session-expect.sh"

# The local storage first, then the cloud storages by name, all closed.
expect 0 ' local open Dropbox dropbox closed ownCloud owncloud closed WebDAV webdav closed $' \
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
echo "storages session passed"
