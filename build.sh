#!/usr/bin/env bash
# Builds what a player needs into dist/: the plug-ins iii_kelvora.asi and gps.asi, the shipped
# iii_kelvora.ini, the settings inspector kelvora-ini.exe, the player guide, the change list,
# the licence and the zip that holds them all. The same sources give the same bytes.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure_packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

forget_other_compilers build/release
echo "Building the release in build/release (about a minute the first time) ..."
mkdir -p build/release
with_progress --log build/release/configure.log "configuring build/release" \
    cmake -S . -B build/release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
          -DCMAKE_BUILD_TYPE=Release -DKELVORA_TESTS=OFF || {
    cat build/release/configure.log
    exit 1
}
cmake --build build/release -j "$(nproc)" 2>&1 | pass_progress "building the release"
echo "Built into dist/:"
for file in dist/*; do
    printf '  %-24s %9s bytes\n' "${file#dist/}" "$(stat -c %s "$file")"
done
