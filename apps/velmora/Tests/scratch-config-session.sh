# The opening of the sessions that need a configuration folder of their own
# (the keychain lives there): a scratch folder holding it and the home, then
# session-expect.sh. Sourced with the velmora program and the scratch folder.
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/config"
export XDG_CONFIG_HOME="$scratch/config"
set -- "$1" "$scratch/home" /dev/null
. "$(dirname "$0")/session-expect.sh"
