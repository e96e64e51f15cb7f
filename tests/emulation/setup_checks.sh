#!/usr/bin/env bash
# How the shared set-up (tools/wine_env.sh) decides the way 32-bit code runs, and how it
# stops when emulation is needed but cannot be set up; and that the emulated re-run
# (emulated_run.sh) chooses Wine's server before it enters its user namespace. Where the
# kernel gives a user namespace a binfmt_misc of its own (Linux 6.7 and later) every case
# runs in one with an empty binfmt_misc, so nothing changes for the rest of the machine;
# elsewhere only the cases that register nothing run.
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

# emulated_run.sh up to the point where it enters its user namespace, with stand-ins: a
# wine64 package of a made-up version whose server answers, dpkg-query (everything
# installed, wine32 of that version), apt-get (its download works only when DOWNLOAD is ok:
# inside the namespace it fails with "Failed to setgroups") and unshare (the namespace probe
# succeeds; the run itself notes the server it inherits, and ends).
emulated_run_up_to_the_namespace() {
    local download=$1 work=$build_dir/setup-checks/emulated-run
    rm -rf "$work"
    mkdir -p "$work/bin" "$work/package/DEBIAN" "$work/package/usr/lib/wine" "$work/build"
    printf '#!/bin/sh\necho "stand-in server $*"\n' >"$work/package/usr/lib/wine/wineserver64"
    chmod +x "$work/package/usr/lib/wine/wineserver64"
    printf '%s\n' "Package: wine64" "Version: 8.0~stand-in" "Architecture: amd64" \
        "Maintainer: kelvora" "Description: stand-in" >"$work/package/DEBIAN/control"
    dpkg-deb --build "$work/package" "$work/wine64_8.0~stand-in_amd64.deb" >/dev/null
    cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
case "$*" in *Version*) echo "8.0~stand-in" ;; *) echo "install ok installed" ;; esac
EOF
    cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
[ "$1" = download ] && [ "$STAND_IN_DOWNLOAD" = ok ] && exec cp "$STAND_IN_PACKAGE" .
echo "E: Failed to setgroups - setgroups (1: Operation not permitted)" >&2
exit 100
EOF
    cat >"$work/bin/unshare" <<'EOF'
#!/bin/sh
case "$*" in *"sh -c mount"*) exit 0 ;; esac
{ echo "inherited server=${KELVORA_WINE_SERVER:-none}"
  echo "wineserver on PATH: $(command -v wineserver) answers: $(wineserver --version)"
} >"$STAND_IN_RECORD"
EOF
    chmod +x "$work/bin/"*
    env -u KELVORA_32BIT_MODE -u KELVORA_WINE_SERVER -u KELVORA_WINE_PRELOAD \
        PATH="$work/bin:$PATH" STAND_IN_DOWNLOAD="$download" STAND_IN_RECORD="$work/record" \
        STAND_IN_PACKAGE="$work/wine64_8.0~stand-in_amd64.deb" \
        "$source_dir/tests/emulation/emulated_run.sh" "$source_dir" "$work/build" 2>&1
    echo "status=$?"
    cat "$work/record" 2>/dev/null || echo "the run was not started"
}

chooses_the_wine_server_before_the_namespace() {
    local server=$build_dir/setup-checks/emulated-run/build/wine-server
    # The i386 entry the cases before left in this namespace's binfmt_misc would make the
    # run skip itself.
    [ ! -e "$binfmt/kelvora-i386" ] || echo -1 >"$binfmt/kelvora-i386"
    output=$(emulated_run_up_to_the_namespace ok)
    expect "emulated run: the 64-bit server is fetched before the namespace, and said so" \
        "^Wine's server runs native \(wineserver64 of wine64 8.0~stand-in, in .*\)$" \
        "$(sed '/^emulated run in a user namespace/q' <<<"$output")"
    expect "emulated run: the run inside inherits the 64-bit server" \
        "^inherited server=$server/8.0~stand-in/usr/lib/wine/wineserver64$" "$output"
    expect "emulated run: wineserver on PATH is the 64-bit one" \
        "^wineserver on PATH: $server/bin/wineserver answers: stand-in server -p0 --version$" \
        "$output"

    # Not to be had: said so, and the run inside does not try again.
    output=$(emulated_run_up_to_the_namespace fails)
    expect "emulated run without the 64-bit server: said so" \
        "^Wine's server runs under qemu-i386 \(wine64 8.0~stand-in could not be had\)$" \
        "$output"
    expect "emulated run without the 64-bit server: the run inside keeps the 32-bit one" \
        "^inherited server=wineserver32$" "$output"
}

if [ "${KELVORA_SETUP_CHECKS_INSIDE:-0}" = 1 ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt" || exit 1
    stops_when_emulation_cannot_be_set_up
    decides_by_what_is_registered
    chooses_the_wine_server_before_the_namespace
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
