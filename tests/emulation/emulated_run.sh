#!/usr/bin/env bash
# The emulated way of running Wine's 32-bit side, taken on a machine that runs 32-bit code
# natively: with KELVORA_EMULATE_32BIT=1 the shared set-up registers qemu-i386 with
# binfmt_misc and builds the preload library; every Wine entry of this build (the runner's
# self-checks among them) then runs under emulation with a Wine prefix of its own.
# Afterwards the registration is removed again and 32-bit programs run natively.
#
# Where the kernel gives a user namespace a binfmt_misc of its own (Linux 6.7 and later),
# the run happens in one, so that no other program on the machine is emulated meanwhile.
# Elsewhere the registration would be system-wide while the run lasts: that is done only
# when KELVORA_EMULATED_RUN_SYSTEM_WIDE=1 allows it.
#
# Wine's 64-bit server (see use_native_wine_server in tools/wine_env.sh) is fetched before
# the user namespace is entered: inside it apt-get cannot download ("Failed to setgroups"),
# and the run would fall back on the 32-bit server, which crashes now and then under qemu.
# The log names the server that serves the run.
#
#   emulated_run.sh SOURCE_DIR BUILD_DIR     exit status 77: skipped (the reason printed)
set -euo pipefail
source_dir=$1
build_dir=$2
skipped=77
source "$source_dir/tools/ensure_packages.sh"
source "$source_dir/tools/wine_env.sh"

inside() {
    mount -t binfmt_misc binfmt_misc "$binfmt_dir" 2>/dev/null || true
    export KELVORA_EMULATE_32BIT=1
    choose_32bit_mode "$source_dir/build"
    [ "$registered_for_this_run" = 1 ] || { echo "the registration was not this run's"; exit 1; }
    trap 'stop_wine; release_32bit_mode' EXIT
    start_wine "$build_dir/wineprefix-emulated" "$build_dir/wineboot-emulated.log"
    echo "Wine's server of this run: $(running_wine_server)"

    local status=0
    ctest --test-dir "$build_dir/emulated-run" -L '^wine$' --output-on-failure -j 1 \
        </dev/null || status=$?
    stop_wine
    release_32bit_mode
    trap - EXIT
    if i386_binfmt_entry >/dev/null; then
        echo "the binfmt_misc entry for i386 is still registered"
        status=1
    elif ! runs_i386_program "$source_dir/build"; then
        echo "after the emulated run, 32-bit programs no longer run natively"
        status=1
    else
        echo "binfmt_misc entry $i386_binfmt_name removed: 32-bit programs run natively again"
    fi
    return $status
}

if [ "${KELVORA_EMULATED_RUN_INSIDE:-0}" = 1 ]; then
    inside
    exit $?
fi

if [ "${KELVORA_32BIT_MODE:-}" = emulated ] || i386_binfmt_entry >/dev/null; then
    echo "32-bit code runs emulated already: every Wine entry of this run took that way"
    exit $skipped
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "registering qemu-i386 with binfmt_misc needs root: emulated run skipped"
    exit $skipped
fi
ensure_packages qemu-user-static gcc-multilib
# Chosen here, for the run inside to inherit (KELVORA_WINE_SERVER and PATH).
use_native_wine_server "$build_dir/wine-server"
if unshare --user --map-root-user --mount --fork \
        sh -c "mount -t binfmt_misc binfmt_misc $binfmt_dir" 2>/dev/null; then
    echo "emulated run in a user namespace with a binfmt_misc of its own"
    KELVORA_EMULATED_RUN_INSIDE=1 exec unshare --user --map-root-user --mount --fork \
        "$0" "$source_dir" "$build_dir"
elif [ "${KELVORA_EMULATED_RUN_SYSTEM_WIDE:-0}" = 1 ]; then
    echo "emulated run with a system-wide binfmt_misc entry, removed at the end"
    inside
else
    echo "this kernel gives no user namespace a binfmt_misc of its own; registering" \
        "qemu-i386 system-wide for the run is done only with" \
        "KELVORA_EMULATED_RUN_SYSTEM_WIDE=1: emulated run skipped"
    exit $skipped
fi
