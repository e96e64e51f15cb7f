# Sourced by build.sh, test.sh and sandbox.sh: installs the Debian packages the project needs,
# skipping those already present; runs apt-get update at most once. While another program
# (an automatic update, another install) holds the package manager's lock, it waits for it,
# at most KELVORA_PACKAGE_LOCK_WAIT seconds (600), saying so.
source "$(dirname "${BASH_SOURCE[0]}")/progress.sh"
apt_updated=0
# The lock files that apt and dpkg hold while they work.
package_lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
                    /var/cache/apt/archives/lock)
package_lock_wait=${KELVORA_PACKAGE_LOCK_WAIT:-600}

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Who holds a lock on one of the lock files, as "NAME (pid N)", from the kernel's list of
# locks (/proc/locks: "1: POSIX  ADVISORY  WRITE 1234 fd:01:5678 0 EOF", the device's major
# and minor number in hexadecimal, then the inode; a lock still waited for reads "1: -> ...").
# Prints nothing when none is held.
package_lock_holder() {
    local file device inode pid
    for file in "${package_lock_files[@]}"; do
        [ -e "$file" ] || continue
        read -r device inode < <(stat -L -c '%d %i' "$file")
        pid=$(awk -v id="$(printf '%02x:%02x:%s' $(((device >> 8) & 0xfff)) \
                               $(((device & 0xff) | ((device >> 12) & 0xfff00))) "$inode")" \
                  '$2 != "->" && $6 == id { print $5; exit }' /proc/locks)
        [ -n "$pid" ] || continue
        # Locks of an open file description name no process (-1).
        if [ "$pid" -gt 0 ] 2>/dev/null && [ -r "/proc/$pid/comm" ]; then
            echo "$(cat "/proc/$pid/comm" 2>/dev/null) (pid $pid)"
        else
            echo "another program"
        fi
        return 0
    done
}

# Waits until no program holds the package manager's lock, at most package_lock_wait seconds;
# fails saying who still holds it.
wait_for_package_lock() {
    local holder started=$SECONDS said=$SECONDS
    holder=$(package_lock_holder)
    [ -n "$holder" ] || return 0
    echo "Waiting for the package manager: $holder holds its lock (waiting at most" \
        "$package_lock_wait s) ..."
    while holder=$(package_lock_holder) && [ -n "$holder" ]; do
        if [ $((SECONDS - started)) -ge "$package_lock_wait" ]; then
            echo "packages: $holder still holds the package manager's lock after" \
                "$package_lock_wait s; run again once it has finished" \
                "(KELVORA_PACKAGE_LOCK_WAIT sets how long to wait)" >&2
            return 1
        fi
        if [ $((SECONDS - said)) -ge "$progress_interval" ]; then
            echo "  ... waiting for the package manager: $((SECONDS - started)) s ($holder)"
            said=$SECONDS
        fi
        sleep 1
    done
    echo "The package manager's lock is free after $((SECONDS - started)) s"
}

# Runs apt-get with its output in a log, saying every little while what it is doing; on a
# failure the log's end is shown. dpkg waits a while of its own for a lock that another
# program takes between our look and apt-get's start.
run_apt_get() {
    local what=$1 log status=0
    shift
    wait_for_package_lock || return 1
    log=$(mktemp)
    DEBIAN_FRONTEND=noninteractive with_progress --log "$log" "$what" \
        apt-get -o DPkg::Lock::Timeout=120 "$@" || status=$?
    if [ $status -ne 0 ]; then
        echo "apt-get $* failed (exit status $status):" >&2
        tail -n 20 "$log" >&2
    fi
    rm -f "$log"
    return $status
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
            wait_for_package_lock || return 1
            dpkg --add-architecture i386
            apt_updated=0
        fi
    done
    echo "Installing ${missing[*]} (a few minutes the first time) ..."
    update_package_lists || return 1
    run_apt_get "installing packages" install -y -q "${missing[@]}"
}

update_package_lists() {
    [ "$apt_updated" -eq 1 ] && return 0
    run_apt_get "updating the package lists" update -q || return 1
    apt_updated=1
}

# Fetches a package's .deb (NAME=VERSION) into DIR without installing it; the package
# lists are fetched first when that is what it lacks. Quiet but for waiting on the package
# manager's lock; the exit status says.
download_package() {
    local package=$1 dir=$2
    (cd "$dir" && timeout 120 apt-get download "$package") >/dev/null 2>&1 && return 0
    update_package_lists 2>/dev/null || return 1
    (cd "$dir" && timeout 120 apt-get download "$package") >/dev/null 2>&1
}

BUILD_PACKAGES=(cmake make g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686)
WINE_PACKAGES=(wine wine32:i386)
TEST_PACKAGES=("${WINE_PACKAGES[@]}" googletest clang libclang-rt-14-dev python3-mpmath)
# The sandbox's pictures as PNG beside the SVG; the sandbox runs without them.
PICTURE_PACKAGES=(librsvg2-bin)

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
