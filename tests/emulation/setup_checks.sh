#!/usr/bin/env bash
# How the shared set-up (tools/wine_env.sh) decides the way 32-bit code runs, and how it
# stops when emulation is needed but cannot be set up. Where the kernel gives a user
# namespace a binfmt_misc of its own (Linux 6.7 and later) every case runs in one with an
# empty binfmt_misc, so nothing changes for the rest of the machine; elsewhere only the
# cases that register nothing run.
#
#   setup_checks.sh SOURCE_DIR BUILD_DIR     exit status 77: skipped (the reason printed)
set -uo pipefail
source_dir=$1
build_dir=$2
skipped=77
failures=0
binfmt=/proc/sys/fs/binfmt_misc

# Sources the set-up in a fresh bash, runs the given commands and then the decision,
# prints what it decided and what it registered; afterwards the given cleanup.
set_up() {
    bash -c 'set -euo pipefail
             source "$1/tools/ensure_packages.sh"; source "$1/tools/wine_env.sh"
             eval "$2"
             choose_32bit_mode "$3"
             echo "mode=$KELVORA_32BIT_MODE preload=$KELVORA_WINE_PRELOAD" \
                  "registered=$registered_for_this_run"
             eval "${4:-}"' \
        set_up "$source_dir" "$1" "$build_dir/setup-checks" "${2:-}" 2>&1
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

stops_when_emulation_cannot_be_set_up() {
    # Not root: the set-up stops before anything is built, saying why.
    output=$(unshare --user -- bash -c "$(declare -f set_up); source_dir='$source_dir'
        build_dir='$build_dir'; set_up 'export KELVORA_EMULATE_32BIT=1'; echo status=\$?")
    expect "not root: stops with a message" \
        "32-bit code: KELVORA_EMULATE_32BIT=1 asks for emulation, so .* only root can make" \
        "$output"
    expect "not root: stops with status 1" "^status=1$" "$output"

    # binfmt_misc cannot be mounted.
    output=$(set_up 'export KELVORA_EMULATE_32BIT=1; binfmt_dir=/nonexistent/binfmt_misc'
        echo status=$?)
    expect "no binfmt_misc: stops with a message" \
        "binfmt_misc cannot be mounted at /nonexistent" "$output"
    expect "no binfmt_misc: stops with status 1" "^status=1$" "$output"
}

decides_by_what_is_registered() {
    # Nothing registered and 32-bit programs start: native, no preload.
    output=$(set_up '')
    if ! grep -q "runs native" <<<"$output"; then
        echo "32-bit code does not run natively here: the native cases skipped"
        return
    fi
    expect "native: one line says so" "^32-bit code runs native$" "$output"
    expect "native: no preload" "^mode=native preload= registered=0$" "$output"

    # The trap: once an i386 entry is registered, a 32-bit program starts through qemu.
    # The set-up must still see emulation and use the preload library, and must not claim
    # the entry as its own.
    output=$(set_up 'printf "%s" ":earlier-i386:M::$i386_elf_magic:$i386_elf_mask:$qemu_i386:F" \
                         >"$binfmt_dir/register"' 'echo -1 >"$binfmt_dir/earlier-i386"')
    expect "registered earlier: emulated" \
        "^32-bit code runs emulated with qemu-i386 \\(binfmt_misc entry earlier-i386\\)$" \
        "$output"
    expect "registered earlier: preload, entry not this run's" \
        "^mode=emulated preload=.*/emulation/\\\$LIB/libwine_under_qemu.so registered=0$" \
        "$output"

    # Forced: registers an entry of its own, which release_32bit_mode removes again.
    output=$(set_up 'export KELVORA_EMULATE_32BIT=1' 'ls "$binfmt_dir"; release_32bit_mode
        echo after release:; ls "$binfmt_dir"')
    expect "forced: emulated" "entry kelvora-i386\\)$" "$output"
    expect "forced: the entry is this run's" "registered=1$" "$output"
    expect "forced: registered" "^kelvora-i386$" "$(sed '/after release:/q' <<<"$output")"
    if sed '1,/after release:/d' <<<"$output" | grep -qx kelvora-i386; then
        echo "FAIL forced: kelvora-i386 still registered after the release"
        failures=$((failures + 1))
    else
        echo "ok   forced: removed again"
    fi
}

if [ "${KELVORA_SETUP_CHECKS_INSIDE:-0}" = 1 ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt" || exit 1
    stops_when_emulation_cannot_be_set_up
    decides_by_what_is_registered
    [ $failures -eq 0 ]
    exit $?
fi

if [ "$(id -u)" -ne 0 ] || ! unshare --user --map-root-user true 2>/dev/null; then
    echo "needs root and user namespaces: skipped"
    exit $skipped
fi
mkdir -p "$build_dir/setup-checks"
if unshare --user --map-root-user --mount \
        sh -c "mount -t binfmt_misc binfmt_misc $binfmt" 2>/dev/null; then
    KELVORA_SETUP_CHECKS_INSIDE=1 exec unshare --user --map-root-user --mount --fork \
        "$0" "$source_dir" "$build_dir"
fi
echo "no binfmt_misc of a user namespace's own on this kernel: only the cases that" \
    "register nothing run"
if [ -e "$binfmt/register" ] && grep -q . <(source "$source_dir/tools/wine_env.sh"
                                             i386_binfmt_entry); then
    echo "an i386 entry is registered system-wide: nothing needs root; those cases skipped"
    exit $skipped
fi
stops_when_emulation_cannot_be_set_up
[ $failures -eq 0 ] && exit $skipped || exit 1
