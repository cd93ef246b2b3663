#!/bin/sh
# Every storage download keeps to one rule: the download limit (the setting
# VLN_Settings_NetDownloadLimitMB), and never past the free space of the
# home's file system less 64 MB. Against a server (velmora-dav-serve
# --lying-length) that lists /endless.txt without a size and sends its body
# without end, on WebDAV and ownCloud: with the limit set to 1 MB the
# download stops there; on a home of 128 MB (a tmpfs this script mounts, so
# it runs as root) it stops short of the margin. Neither leaves a file.
# Arguments: the velmora program, a home folder, a file (unused).
. "$(dirname "$0")/session-expect.sh"
[ "$(id -u)" -eq 0 ] || { echo "skipped: mounting the small home needs root"; exit 77; }
mkdir -p "$home"
mount -t tmpfs -o size=128m,mode=0700 tmpfs "$home" || { echo "FAILED: the small home could not be mounted"; exit 1; }
trap 'umount "$home"' EXIT

nothingKept() {
    [ ! -e "$home/endless.txt" ] || { echo "FAILED: $1 left the target"; exit 1; }
    [ -z "$(ls -A "$home/tmp" 2>/dev/null)" ] || { echo "FAILED: $1 left in tmp: $(ls -A "$home/tmp")"; exit 1; }
}

expect 0 '^webdav: connected to ' sh -c "echo '$DAV_PASSWORD' | '$velmora' --home '$home' accounts add webdav --server '$DAV_URL' --user ann"
expect 0 '^owncloud: connected to ' sh -c "echo '$DAV_PASSWORD' | '$velmora' --home '$home' accounts add owncloud --server '$CLOUD_URL' --user ann"

# The download limit, set low through the setting.
expect 0 '' V settings set VLN_Settings_NetDownloadLimitMB 1
atLimit='^velmora: error 0: The download of /endless.txt was stopped at the download limit of 1 MB \(the setting VLN_Settings_NetDownloadLimitMB\); nothing was kept$'
for storage in webdav owncloud; do
    expect 1 "$atLimit" V storage --storage $storage get /endless.txt "$home/endless.txt"
    nothingKept "$storage get past the limit"
    expect 1 "$atLimit" V storage --storage $storage cat /endless.txt
    nothingKept "$storage cat past the limit"
done

# The default limit (2048 MB) is far more than the small home holds: the
# free space less the margin bounds the download instead.
expect 0 '' V settings reset VLN_Settings_NetDownloadLimitMB
atFreeSpace='^velmora: error 0: The download of /endless.txt was stopped at [0-9]+ MB: the free space of the home.s file system less 64 MB; nothing was kept$'
for storage in webdav owncloud; do
    expect 1 "$atFreeSpace" V storage --storage $storage get /endless.txt "$home/endless.txt"
    nothingKept "$storage get past the free space"
done
# The store still takes a page: the disk was never filled.
expect 0 "" V launch
echo "download limits session passed"
