#!/usr/bin/env bash
# Builds everything and runs every test: the native ones (settings reader, its fuzzer,
# the DLL files' shape) and the ones that run under Wine inside the simulated host.
# On a machine that runs no 32-bit programs, Wine's 32-bit side runs under qemu-i386
# (see tools/wine_env.sh); KELVORA_EMULATE_32BIT=1 takes that way on any machine.
#
#   ./test.sh              everything
#   ./test.sh -R REGEX     the same build and Wine set-up, then only the ctest entries whose
#                          names match REGEX (./test.sh -R '^camera_tests$')
set -euo pipefail
cd "$(dirname "$0")"

only=()
while [ $# -gt 0 ]; do
    case "$1" in
        -R)
            [ $# -ge 2 ] || { echo "./test.sh: -R needs a regular expression" >&2; exit 2; }
            only=(-R "$2")
            shift 2
            ;;
        -h | --help)
            sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "./test.sh: unknown argument '$1' (./test.sh [-R REGEX])" >&2
            exit 2
            ;;
    esac
done
source tools/ensure_packages.sh
source tools/wine_env.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

root=$(pwd)
jobs=$(nproc)

# Decided before the long build, which stops at once when emulation is needed but
# cannot be set up.
choose_32bit_mode "$root/build"
trap 'stop_wine; release_32bit_mode' EXIT

echo "Building the native tests in build/native ..."
mkdir -p build/native
with_progress --log build/native/configure.log "configuring build/native" \
    cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || {
    cat build/native/configure.log
    exit 1
}
cmake --build build/native -j "$jobs" 2>&1 | pass_progress "building build/native"

forget_other_compilers build/win
echo "Building the plug-ins and the tests that run under Wine in build/win ..."
mkdir -p build/win
with_progress --log build/win/configure.log "configuring build/win" \
    cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
          -DCMAKE_BUILD_TYPE=Release -DNATIVE_BUILD_DIR="$root/build/native" || {
    cat build/win/configure.log
    exit 1
}
cmake --build build/win -j "$jobs" 2>&1 | pass_progress "building build/win"

# One Wine prefix inside the build tree, created before the tests run, and one server
# kept alive for all of them.
start_wine "$root/build/win/wineprefix" "$root/build/win/wineboot.log"

echo "Running the tests ..."
ctest --test-dir build/win --output-on-failure -j 1 "${only[@]}" </dev/null 2>&1 |
    pass_progress "the tests"
