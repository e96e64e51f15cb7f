#!/usr/bin/env bash
# How the shared set-up (tools/wine_env.sh) decides the way 32-bit code runs, and how it
# stops when emulation is needed but cannot be set up. Each case runs in a user namespace
# of its own, so nothing changes for the rest of the machine.
#
#   setup_checks.sh SOURCE_DIR BUILD_DIR     exit status 77: skipped (the reason printed)
set -uo pipefail
source_dir=$1
build_dir=$2
skipped=77
failures=0

# Runs the set-up in a fresh bash with the given variables; prints its output.
set_up() {
    bash -c 'set -euo pipefail
             source "$1/tools/ensure_packages.sh"; source "$1/tools/wine_env.sh"
             eval "$2"
             choose_32bit_mode "$3"
             echo "mode=$KELVORA_32BIT_MODE preload=$KELVORA_WINE_PRELOAD" \
                  "registered=$registered_for_this_run"' \
        set_up "$source_dir" "$1" "$build_dir/setup-checks" 2>&1
}

expect() {
    local name=$1 pattern=$2 output=$3
    if grep -Eq -- "$pattern" <<<"$output"; then
        echo "ok   $name"
    else
        echo "FAIL $name: expected /$pattern/ in:"
        sed 's/^/       /' <<<"$output"
        failures=$((failures + 1))
    fi
}

if [ "$(id -u)" -ne 0 ] || ! unshare --user --map-root-user true 2>/dev/null; then
    echo "needs root and user namespaces: skipped"
    exit $skipped
fi
mkdir -p "$build_dir/setup-checks"

# Not root: the set-up stops before anything is built, saying why.
output=$(unshare --user -- bash -c "$(declare -f set_up); source_dir='$source_dir';
    build_dir='$build_dir'; set_up 'export KELVORA_EMULATE_32BIT=1'; echo status=\$?")
expect "not root: stops with a message" \
    "32-bit code: KELVORA_EMULATE_32BIT=1 asks for emulation, so .* only root can make" "$output"
expect "not root: stops with status 1" "^status=1$" "$output"

# binfmt_misc cannot be mounted.
output=$(unshare --user --map-root-user --mount -- bash -c "$(declare -f set_up);
    source_dir='$source_dir'; build_dir='$build_dir';
    set_up 'export KELVORA_EMULATE_32BIT=1; binfmt_dir=/nonexistent/binfmt_misc'
    echo status=\$?")
expect "no binfmt_misc: stops with a message" "binfmt_misc cannot be mounted at /nonexistent" \
    "$output"
expect "no binfmt_misc: stops with status 1" "^status=1$" "$output"

# The rest needs a binfmt_misc of the namespace's own (Linux 6.7 and later).
if ! unshare --user --map-root-user --mount \
        sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>/dev/null; then
    echo "no binfmt_misc of a user namespace's own on this kernel: the remaining cases skipped"
    [ $failures -eq 0 ] && exit $skipped || exit 1
fi
private() {
    unshare --user --map-root-user --mount -- bash -c "
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
        $(declare -f set_up); source_dir='$source_dir'; build_dir='$build_dir'; $1"
}

# Nothing registered, 32-bit programs start: native, no preload.
output=$(private "set_up ''")
if grep -q "runs native" <<<"$output"; then
    expect "native: one line says so" "^32-bit code runs native$" "$output"
    expect "native: no preload" "^mode=native preload= registered=0$" "$output"

    # The trap: once an i386 entry is registered, a 32-bit program starts through qemu;
    # the set-up must still see emulation and use the preload library, and must not
    # claim the entry as its own.
    output=$(private "source '$source_dir/tools/wine_env.sh'
        printf '%s' \":earlier-i386:M::\$i386_elf_magic:\$i386_elf_mask:\$qemu_i386:F\" \
            >/proc/sys/fs/binfmt_misc/register
        set_up ''")
    expect "registered earlier: emulated" \
        "^32-bit code runs emulated with qemu-i386 \\(binfmt_misc entry earlier-i386\\)$" "$output"
    expect "registered earlier: preload, entry not this run's" \
        "^mode=emulated preload=.*/emulation/\\\$LIB/libwine_under_qemu.so registered=0$" "$output"

    # Forced: registers its own entry, which release_32bit_mode removes again.
    output=$(private "set_up 'export KELVORA_EMULATE_32BIT=1'
        source '$source_dir/tools/wine_env.sh'; registered_for_this_run=1; release_32bit_mode
        ls /proc/sys/fs/binfmt_misc")
    expect "forced: emulated" "entry kelvora-i386\\)$" "$output"
    expect "forced: the entry is this run's" "registered=1$" "$output"
    grep -qx "kelvora-i386" <<<"$output" && {
        echo "FAIL forced: kelvora-i386 still registered"; failures=$((failures + 1)); }
else
    echo "32-bit code does not run natively here: the native cases skipped"
fi

[ $failures -eq 0 ]
