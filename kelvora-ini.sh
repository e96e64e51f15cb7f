#!/usr/bin/env bash
# Runs the players' settings inspector, dist/kelvora-ini.exe, under Wine, the way a player
# on Windows runs it, on any machine: where this machine runs no 32-bit code, Wine's 32-bit
# side runs under qemu-i386 (see tools/wine_env.sh).
#
#   ./kelvora-ini.sh                 the inspector's own folder (dist/), as a double-click
#   ./kelvora-ini.sh FILE or FOLDER  an iii_kelvora.ini, or a game folder (with gta3.exe)
#   ./kelvora-ini.sh --help          the inspector's help
#
# Paths are this machine's; the inspector sees them on Wine's drive Z:. Builds dist/ first
# when it has no kelvora-ini.exe. Exit status: the inspector's (0 all well, 1 warnings,
# 2 the file cannot be read), or 3 when Wine could not run it.
set -euo pipefail
invoked_from=$(pwd)
cd "$(dirname "$0")"
root=$(pwd)
inspector=dist/kelvora-ini.exe

# The inspector's arguments: paths become Wine's (Z:\...), options stay.
args=()
for arg in "$@"; do
    case "$arg" in
        -*) args+=("$arg") ;;
        *)
            case "$arg" in /*) path=$arg ;; *) path=$invoked_from/$arg ;; esac
            [ -e "$path" ] || { echo "kelvora-ini.sh: there is no file or folder '$arg'" >&2; exit 2; }
            path=$(realpath "$path")
            args+=("Z:${path//\//\\}") ;;
    esac
done

if [ ! -f "$inspector" ]; then
    echo "kelvora-ini.sh: $inspector is not built yet; building it with ./build.sh ..."
    ./build.sh
fi

source tools/ensure_packages.sh
source tools/wine_env.sh
ensure_packages "${WINE_PACKAGES[@]}" || {
    echo "kelvora-ini.sh: Wine could not be installed, so $inspector cannot run here" >&2
    exit 3
}
choose_32bit_mode "$root/build" >&2

# A Wine server that a test run keeps (its WINEPREFIX) serves this run too; otherwise one
# is started for build/win's prefix and ended afterwards.
log=$(mktemp)
server_started=0
finish() {
    rm -f "$log"
    [ "$server_started" = 0 ] || stop_wine
    release_32bit_mode
}
trap finish EXIT
if [ -z "${WINEPREFIX:-}" ] || [ "$(running_wine_server)" = "none running" ]; then
    mkdir -p "$root/build/win"
    server_started=1
    start_wine "$root/build/win/wineprefix" "$root/build/win/wineboot.log" >&2
fi

# The output goes to a file shown afterwards: Wine's background processes inherit the
# output handles and would keep a pipe open after the program ends.
status=0
with_wine_preload wine "$inspector" "${args[@]}" >"$log" 2>&1 </dev/null || status=$?
case "$status" in
    0 | 1 | 2) cat "$log" ;;
    *)
        echo "kelvora-ini.sh: Wine could not run $inspector (exit status $status)." >&2
        echo "Its output:" >&2
        cat "$log" >&2
        status=3 ;;
esac
exit "$status"
