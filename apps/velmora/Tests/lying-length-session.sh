#!/bin/sh
# A WebDAV server that lies (started by velmora-dav-serve --lying-length): its
# listing gives /big.txt 5 bytes and /endless.txt no length, and both bodies
# never end. A download stops just past the listed size with a clear error and
# keeps nothing; a download killed with SIGKILL leaves its temporary file,
# which the next command removes.
# Arguments: the velmora program, a home folder, a file (unused).
. "$(dirname "$0")/session-expect.sh"
noTemporaryFiles() {
    [ -z "$(ls -A "$home/tmp" 2>/dev/null)" ] || { echo "FAILED: $1 left in tmp: $(ls -A "$home/tmp")"; exit 1; }
}

expect 0 '^webdav: connected to ' sh -c "echo '$DAV_PASSWORD' | '$velmora' --home '$home' accounts add webdav --server '$DAV_URL' --user ann"
stopped='^velmora: error 0: The server sent more than the 5 bytes its listing gives for /big.txt; the download was stopped$'
expect 1 "$stopped" V storage --storage webdav get /big.txt "$home/big.txt"
[ ! -e "$home/big.txt" ] || { echo "FAILED: the stopped download left $home/big.txt"; exit 1; }
noTemporaryFiles "the stopped get"
expect 1 "$stopped" V storage --storage webdav cat /big.txt
noTemporaryFiles "the stopped cat"

# Without a listed length only the download bound holds: killed mid-way, the
# download's temporary file stays until the next command starts.
killDownloadMidway "$velmora" --home "$home" storage --storage webdav get /endless.txt "$home/endless.txt"
expect 0 '' V accounts list
noTemporaryFiles "the killed get"
[ ! -e "$home/endless.txt" ] || { echo "FAILED: the killed download left $home/endless.txt"; exit 1; }
echo "lying length session passed"
