#!/bin/sh
# `velmora storage --storage webdav get` and `put` (over an existing file)
# beside curl doing the same transfer, as whole processes, against a
# loopback Apache with mod_dav and Basic authentication started here from
# its own configuration (no system service). For each size and direction
# the two take turns, RUNS times each after one warm-up; the script prints
# both medians and the median of the pairs' ratios (velmora ÷ curl).
#
#   bench/webdav-storage-vs-curl.sh [VELMORA] [SIZES_MB] [RUNS]
#   bench/webdav-storage-vs-curl.sh build/release/apps/velmora/velmora "10 100" 7
#
# Needs apache2 (mod_dav, mod_dav_fs, mod_auth_basic), apache2-utils and
# curl; run as root it installs what is missing with apt-get.
set -eu

velmora=${1:-build/release/apps/velmora/velmora}
sizes=${2:-"10 100"}
runs=${3:-5}
user=ann
password=bench-dav-password

[ -x "$velmora" ] || { echo "no velmora program at $velmora (build the release preset's target velmora)" >&2; exit 2; }
velmora=$(cd "$(dirname "$velmora")" && pwd)/$(basename "$velmora")
if ! [ -x /usr/sbin/apache2 ] || ! command -v htpasswd >/dev/null || ! command -v curl >/dev/null; then
    [ "$(id -u)" = 0 ] || { echo "needs apache2, apache2-utils and curl" >&2; exit 2; }
    apt-get install -y apache2 apache2-utils curl >/dev/null
fi

work=$(mktemp -d /tmp/webdav-bench.XXXXXX)
chmod 755 "$work"  # Apache serves it as nobody when started by root
apache_pid=
cleanup() {
    [ -n "$apache_pid" ] && kill "$apache_pid" 2>/dev/null && wait "$apache_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# ---- the server ------------------------------------------------------------------
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
modules=/usr/lib/apache2/modules
mkdir -p "$work/run" "$work/logs" "$work/lock" "$work/data"
htpasswd -cbB "$work/passwords" "$user" "$password" 2>/dev/null
{
    echo "ServerRoot \"$work\""
    echo "DefaultRuntimeDir \"$work/run\""
    echo "PidFile \"$work/run/httpd.pid\""
    echo "Mutex file:$work/run default"
    echo "ErrorLog \"$work/logs/error.log\""
    echo "LogFormat \"%m %U %>s\" requests"
    echo "CustomLog \"$work/logs/requests.log\" requests"
    echo "Listen 127.0.0.1:$port"
    echo "ServerName 127.0.0.1"
    for module in mpm_event authz_core authz_user authn_core authn_file auth_basic dav dav_fs alias; do
        echo "LoadModule ${module}_module $modules/mod_$module.so"
    done
    [ "$(id -u)" = 0 ] && echo "User nobody" && echo "Group nogroup"
    echo "DavLockDB \"$work/lock/DavLock\""
    echo "Alias /dav \"$work/data\""
    echo "<Directory \"$work/data\">"
    echo "  Dav On"
    echo "  AuthType Basic"
    echo "  AuthName bench"
    echo "  AuthBasicProvider file"
    echo "  AuthUserFile \"$work/passwords\""
    echo "  Require valid-user"
    echo "</Directory>"
} >"$work/httpd.conf"
[ "$(id -u)" = 0 ] && chown -R nobody:nogroup "$work/data" "$work/lock"
/usr/sbin/apache2 -f "$work/httpd.conf" -DFOREGROUND >"$work/logs/console.log" 2>&1 &
apache_pid=$!
url="http://127.0.0.1:$port/dav"
i=0
until curl -s -o /dev/null "$url/"; do
    i=$((i + 1))
    [ $i -lt 100 ] || { cat "$work/logs/error.log" "$work/logs/console.log" >&2; exit 1; }
    sleep 0.1
done

# ---- the client's account ----------------------------------------------------------
home="$work/home"
echo "$password" | "$velmora" --home "$home" accounts add webdav --server "$url/" --user "$user" >/dev/null

# Seconds a command takes, as a whole process (start-up included).
seconds() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "FAILED: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare LABEL "VELMORA COMMAND" "CURL COMMAND": turns, medians and the
# median ratio. "{}" in a command is the run's number modulo 8, so that
# uploads can replace files written a few seconds before (see below).
compare() {
    label=$1
    : >"$work/ours" && : >"$work/theirs" && : >"$work/ratios"
    n=0
    while [ $n -le "$runs" ]; do
        slot=$((n % 8))
        ours=$(printf '%s' "$2" | sed "s/{}/$slot/g")
        theirs=$(printf '%s' "$3" | sed "s/{}/$slot/g")
        a=$(seconds sh -c "exec $ours")
        b=$(seconds sh -c "exec $theirs")
        if [ $n -gt 0 ]; then  # the first turn warms up
            echo "$a" >>"$work/ours"
            echo "$b" >>"$work/theirs"
            echo "$a / $b" | bc -l >>"$work/ratios"
        fi
        n=$((n + 1))
    done
    printf '%-34s velmora %7.3f s   curl %7.3f s   velmora/curl %5.2f\n' "$label" \
        "$(median <"$work/ours")" "$(median <"$work/theirs")" "$(median <"$work/ratios")"
}

echo "velmora storage --storage webdav vs curl -u (Basic), loopback Apache, median of $runs runs each"
for mb in $sizes; do
    dd if=/dev/urandom of="$work/file-$mb" bs=1M count="$mb" status=none
    for slot in 0 1 2 3 4 5 6 7; do
        cp "$work/file-$mb" "$work/data/ours-$mb-$slot.bin"
        cp "$work/file-$mb" "$work/data/theirs-$mb-$slot.bin"
    done
    [ "$(id -u)" = 0 ] && chown nobody:nogroup "$work/data/"*.bin
    sleep 1.1  # every file older than Apache's one second of weak entity tags
    compare "get $mb MB" \
        "'$velmora' --home '$home' storage --storage webdav get /ours-$mb-0.bin '$work/got-velmora'" \
        "curl -sS -f -u '$user:$password' -o '$work/got-curl' '$url/theirs-$mb-0.bin'"
    cmp -s "$work/got-velmora" "$work/file-$mb" || { echo "FAILED: velmora's get brought other bytes" >&2; exit 1; }
    # Each upload replaces a file last written eight turns (a few seconds) before.
    compare "put $mb MB over a file" \
        "'$velmora' --home '$home' storage --storage webdav put '$work/file-$mb' /ours-$mb-{}.bin" \
        "curl -sS -f -u '$user:$password' -T '$work/file-$mb' '$url/theirs-$mb-{}.bin'"
    # Over a file written within the last second Apache gives a weak entity
    # tag, which no If-Match can carry: velmora locks the file, reads its
    # version once and uploads with the lock's token (LOCK, PROPFIND, PUT,
    # UNLOCK) so that the upload is still guarded (before, it waited until
    # the tag turned strong, about a second).
    compare "put $mb MB, file just written" \
        "'$velmora' --home '$home' storage --storage webdav put '$work/file-$mb' /ours-$mb-0.bin" \
        "curl -sS -f -u '$user:$password' -T '$work/file-$mb' '$url/ours-$mb-0.bin'"
done

# What one put over an existing file and one get cost in requests, as Apache logged them.
sleep 1.1
for command in "put $work/file-$mb /ours-$mb-1.bin" "get /ours-$mb-1.bin $work/got-velmora"; do
    before=$(wc -l <"$work/logs/requests.log")
    # shellcheck disable=SC2086
    "$velmora" --home "$home" storage --storage webdav $command >/dev/null
    sleep 0.2
    echo "requests of one velmora ${command%% *}:"
    tail -n "+$((before + 1))" "$work/logs/requests.log" | sed 's/^/  /'
done
# And one put over a file curl has just written (a weak entity tag).
curl -sS -f -u "$user:$password" -T "$work/file-$mb" "$url/ours-$mb-1.bin" >/dev/null
before=$(wc -l <"$work/logs/requests.log")
"$velmora" --home "$home" storage --storage webdav put "$work/file-$mb" "/ours-$mb-1.bin" >/dev/null
sleep 0.2
echo "requests of one velmora put over a file just written:"
tail -n "+$((before + 1))" "$work/logs/requests.log" | sed 's/^/  /'
