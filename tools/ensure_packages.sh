# Sourced by build.sh and test.sh: installs the Debian packages the project needs,
# skipping those already present; runs apt-get update at most once.
apt_updated=0

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    for package in "${missing[@]}"; do
        if [[ "$package" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
            dpkg --add-architecture i386
            apt_updated=0
        fi
    done
    [ "$apt_updated" -eq 1 ] || echo "Installing ${missing[*]}"
    update_package_lists
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >/dev/null
}

update_package_lists() {
    [ "$apt_updated" -eq 1 ] && return 0
    apt-get update -q >/dev/null
    apt_updated=1
}

# Fetches a package's .deb (NAME=VERSION) into DIR without installing it; the package
# lists are fetched first when that is what it lacks. Quiet; the exit status says.
download_package() {
    local package=$1 dir=$2
    (cd "$dir" && timeout 120 apt-get download "$package") >/dev/null 2>&1 && return 0
    update_package_lists >/dev/null 2>&1 || return 1
    (cd "$dir" && timeout 120 apt-get download "$package") >/dev/null 2>&1
}

BUILD_PACKAGES=(cmake make g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686)
TEST_PACKAGES=(wine wine32:i386 googletest clang libclang-rt-14-dev python3-mpmath)

# A cross build folder configured with other compilers than the toolchain file names (the
# posix thread model's, before the win32 one) is emptied, its Wine prefixes kept: CMake
# keeps the compilers of a folder's first configuration.
forget_other_compilers() {
    local dir=$1 compiler
    compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' cmake/mingw-i686.cmake)
    [ -f "$dir/CMakeCache.txt" ] || return 0
    if ! cat "$dir"/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null |
            grep -q "^set(CMAKE_CXX_COMPILER \".*/$compiler\")"; then
        echo "$dir was configured with other compilers: building it afresh with $compiler"
        find "$dir" -mindepth 1 -maxdepth 1 ! -name 'wineprefix*' ! -name 'wineboot*.log' \
            -exec rm -rf {} +
    fi
}
