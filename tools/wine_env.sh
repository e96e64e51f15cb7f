# Sourced by test.sh, sandbox.sh and the test runner: how Wine's 32-bit side runs on this
# machine, and the environment every Wine command gets.
#
# Wine runs the test programs as 32-bit Linux processes. Some kernels run no 32-bit code
# at all ("Exec format error"); there the 32-bit side runs under qemu-i386 user
# emulation: binfmt_misc hands every i386 ELF program to qemu-i386-static, and a small
# preload library (tools/emulation/wine_under_qemu.c) mends what Debian 12's qemu gets
# wrong for Wine. KELVORA_EMULATE_32BIT=1 takes that path on a machine that could run
# 32-bit code natively.
#
#   choose_32bit_mode BUILD_ROOT   decide (and set up emulation when needed); prints one
#                                  line; stops with a message when emulation is needed
#                                  but cannot be set up. Sets KELVORA_32BIT_MODE
#                                  (native | emulated) and, when emulated,
#                                  KELVORA_WINE_PRELOAD; both exported.
#   wine_environment PREFIX        exports the Wine variables every Wine command here gets
#   start_wine PREFIX LOG          exports the Wine variables (emulated: with Wine's 64-bit
#                                  server, see use_native_wine_server), creates the prefix once
#                                  (within a time limit, retried once on a fresh prefix),
#                                  starts its server and keeps it running
#   stop_wine                      ends the server that start_wine started
#   restart_wine_server LOG        ends the prefix's server and its processes and, when
#                                  start_wine kept one running, starts a fresh one and
#                                  Wine's session in it (see there)
#   startup_retry_note REASON      the line that says a start-up failed and is tried again
#   release_32bit_mode             removes the binfmt_misc entry again when only
#                                  KELVORA_EMULATE_32BIT made this run register it
#   with_wine_preload CMD...       runs CMD with the preload library when emulated
#   running_wine_server            names the server program that serves $WINEPREFIX now

source "$(dirname "${BASH_SOURCE[0]}")/progress.sh"
binfmt_dir=/proc/sys/fs/binfmt_misc
# The registration qemu's own binfmt configuration uses for i386 ELF executables.
i386_binfmt_name=kelvora-i386
i386_elf_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_elf_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
qemu_i386=/usr/bin/qemu-i386-static
# 1 when this run registered the entry only because KELVORA_EMULATE_32BIT asked for it.
registered_for_this_run=0
# The prefix whose server start_wine started, for stop_wine.
started_prefix=

wine_env_fail() {
    echo "32-bit code: $*" >&2
    exit 1
}

# The name of an enabled binfmt_misc entry that takes i386 ELF executables, if any: with
# one, every 32-bit program runs through its interpreter, whatever the kernel could do.
i386_binfmt_entry() {
    local entry
    [ -r "$binfmt_dir/status" ] && [ "$(cat "$binfmt_dir/status")" = enabled ] || return 1
    for entry in "$binfmt_dir"/*; do
        case "${entry##*/}" in register | status) continue ;; esac
        [ -r "$entry" ] || continue
        # Offset 0, class 32-bit (byte 4 = 01), machine 386 (bytes 18 and 19 = 03 00).
        if awk '$1 == "enabled" { on = 1 } $1 == "offset" { offset = $2 }
                $1 == "magic" { magic = $2 }
                END { exit !(on && offset == 0 && substr(magic, 1, 10) == "7f454c4601" &&
                             substr(magic, 37, 4) == "0300") }' "$entry"; then
            echo "${entry##*/}"
            return 0
        fi
    done
    return 1
}

# Runs a 91-byte i386 executable that only exits (no libraries needed). It lives in the
# build tree: /tmp may forbid running programs.
runs_i386_program() {
    local probe=$1/.probe-i386 status
    mkdir -p "$1"
    printf '%b' "$i386_elf_magic"'\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
        '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00' \
        '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5b\x00\x00\x00' \
        '\x5b\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\x31\xdb\x31\xc0\x40\xcd\x80' \
        >"$probe"
    chmod +x "$probe"
    ("$probe") 2>/dev/null
    status=$?
    rm -f "$probe"
    return $status
}

register_i386_emulation() {
    if [ ! -e "$binfmt_dir/register" ]; then
        mount -t binfmt_misc binfmt_misc "$binfmt_dir" 2>/dev/null ||
            wine_env_fail "$1, and binfmt_misc cannot be mounted at $binfmt_dir, so" \
                "qemu-i386 cannot be registered to run 32-bit programs (a container" \
                "without that file system?)."
    fi
    printf '%s' ":$i386_binfmt_name:M::$i386_elf_magic:$i386_elf_mask:$qemu_i386:F" \
        >"$binfmt_dir/register" 2>/dev/null ||
        wine_env_fail "registering qemu-i386 with binfmt_misc failed ($binfmt_dir/register)."
}

# Builds the preload library for both word sizes when its source is newer: the 64-bit
# processes that Wine's scripts start inherit the preload variable as well.
build_wine_preload() {
    local root=$1 source triplet flags
    source=$(dirname "${BASH_SOURCE[0]}")/emulation/wine_under_qemu.c
    for triplet in i386-linux-gnu x86_64-linux-gnu; do
        local library=$root/emulation/lib/$triplet/libwine_under_qemu.so
        [ "$triplet" = i386-linux-gnu ] && flags=-m32 || flags=-m64
        if [ ! -f "$library" ] || [ "$source" -nt "$library" ]; then
            mkdir -p "${library%/*}"
            gcc "$flags" -O2 -Wall -Wextra -shared -fPIC -o "$library" "$source" ||
                wine_env_fail "building the preload library for qemu-i386 ($triplet) failed."
        fi
    done
    # ld.so expands $LIB to lib/i386-linux-gnu or lib/x86_64-linux-gnu per process.
    KELVORA_WINE_PRELOAD="$root/emulation/\$LIB/libwine_under_qemu.so"
}

choose_32bit_mode() {
    local root=$1 entry
    case "$root" in *[[:space:]:]*)
        wine_env_fail "the build folder's path ($root) holds a blank or a colon," \
            "which the preload variable cannot carry." ;;
    esac
    if entry=$(i386_binfmt_entry); then
        # Registered before: 32-bit programs start, but through qemu.
        ensure_packages gcc-multilib ||
            wine_env_fail "gcc-multilib, needed to build the preload library for Wine under" \
                "qemu-i386, could not be installed."
    elif [ "${KELVORA_EMULATE_32BIT:-0}" != 1 ] && runs_i386_program "$root"; then
        KELVORA_32BIT_MODE=native
        KELVORA_WINE_PRELOAD=
        export KELVORA_32BIT_MODE KELVORA_WINE_PRELOAD
        echo "32-bit code runs native"
        return 0
    else
        local why="this machine runs no 32-bit programs natively"
        [ "${KELVORA_EMULATE_32BIT:-0}" != 1 ] || why="KELVORA_EMULATE_32BIT=1 asks for emulation"
        [ "$(id -u)" -eq 0 ] ||
            wine_env_fail "$why, so Wine's 32-bit side must run under qemu-i386; that needs" \
                "a binfmt_misc registration, which only root can make. Run as root, or have" \
                "root register $qemu_i386 for i386 ELF files."
        ensure_packages qemu-user-static gcc-multilib ||
            wine_env_fail "qemu-user-static and gcc-multilib, needed to run 32-bit code" \
                "under emulation, could not be installed."
        # Forced on a machine that runs 32-bit code itself: the entry is this run's alone.
        if runs_i386_program "$root"; then registered_for_this_run=1; fi
        register_i386_emulation "$why"
        entry=$i386_binfmt_name
        runs_i386_program "$root" ||
            wine_env_fail "a 32-bit program does not start even with qemu-i386 registered" \
                "($binfmt_dir/$entry)."
    fi
    build_wine_preload "$root"
    KELVORA_32BIT_MODE=emulated
    export KELVORA_32BIT_MODE KELVORA_WINE_PRELOAD
    echo "32-bit code runs emulated with qemu-i386 (binfmt_misc entry $entry)"
}

release_32bit_mode() {
    if [ "$registered_for_this_run" = 1 ] && [ -e "$binfmt_dir/$i386_binfmt_name" ]; then
        echo -1 >"$binfmt_dir/$i386_binfmt_name"
        registered_for_this_run=0
    fi
}

with_wine_preload() {
    if [ -n "${KELVORA_WINE_PRELOAD:-}" ]; then
        LD_PRELOAD="$KELVORA_WINE_PRELOAD" "$@"
    else
        "$@"
    fi
}

# Wine's automatic debugger is switched off ("winedbg.exe=d"): a program that crashes ends
# at once with its exception printed ("wine: Unhandled ..."). Under qemu-i386, winedbg
# attaching to a crashed process hangs, and whatever waits for that process (the test
# runner, wineserver -w during prefix creation) waited until its time limit.
wine_dll_overrides="mscoree=;mshtml=;winedbg.exe=d"
# Creating a prefix takes about 20 s natively and about a minute under emulation.
prefix_time_limit=${KELVORA_PREFIX_TIME_LIMIT:-300}
# Wine's processes that used no processor time for this long wait for ever (see
# run_wine_watched).
stall_limit=${KELVORA_STALL_LIMIT:-30}
# Starting Wine's session (its services) in a new server takes seconds natively and up to
# a minute under emulation.
session_time_limit=${KELVORA_SESSION_TIME_LIMIT:-300}

wine_environment() {
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES=$wine_dll_overrides
}

startup_retry_note() {
    if [ "${KELVORA_32BIT_MODE:-}" = emulated ]; then
        echo "retried: emulated start-up failed: $*"
    else
        echo "retried: start-up failed: $*"
    fi
}

# The /proc folders of the processes that run with WINEPREFIX=$1: this run's own, found
# by their environment.
wine_prefix_proc_dirs() {
    grep -lxzF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null | sed 's|/environ$||'
}

# pid, state and command line of each of them.
wine_prefix_processes() {
    local entry state
    for entry in $(wine_prefix_proc_dirs "$1"); do
        state=$({ cat "$entry/stat"; } 2>/dev/null) || continue  # ended meanwhile
        state=${state##*) }
        printf '  %s %s %s\n' "${entry#/proc/}" "${state%% *}" \
            "$({ tr '\0' ' ' <"$entry/cmdline"; } 2>/dev/null | cut -c 1-120)"
    done
}

# Processor time (clock ticks) that each watched process has used so far: lines
# "pid ticks". SCOPE "prefix": Wine's own processes of the prefix $2 (its loader, server,
# or qemu running them; the shells and tools around them, this watch's own among them, do
# not count). SCOPE "command": the process that the process $2 started (timeout's child:
# the program under Wine).
watched_ticks() {
    local scope=$1 entry stat exe entries
    if [ "$scope" = prefix ]; then
        entries=$(wine_prefix_proc_dirs "$2")
    else
        entries=$(pgrep -P "$2" | sed 's|^|/proc/|')
    fi
    for entry in $entries; do
        exe=$(readlink "$entry/exe" 2>/dev/null) || continue
        [ "$scope" != prefix ] || case ${exe##*/} in wine* | qemu-*) ;; *) continue ;; esac
        stat=$({ cat "$entry/stat"; } 2>/dev/null) || continue
        # Fields after the command name in parentheses: utime and stime are the 12th and 13th.
        set -- ${stat##*) }
        echo "${entry#/proc/} $((${12:-0} + ${13:-0}))"
    done
}

# Runs CMD (with the preload library when emulated) for at most LIMIT seconds, and stops it
# sooner when the watched processes (SCOPE, see watched_ticks: all of the prefix
# $WINEPREFIX, or the program that CMD runs) have stalled: less than 0.2 s of processor
# time in STALL seconds. Under qemu-i386 Wine's processes sometimes wait on one another for
# ever, all idle; a working Wine process under emulation uses the processor all the time.
# (Natively one of Wine's device services uses some all the time: a test program is
# watched on its own.) Exit status: CMD's, 124 or 137 when stopped by LIMIT, 200 when
# stopped as stalled; then STALL_REPORT names the prefix's processes as they were.
#   run_wine_watched LIMIT STALL STALL_REPORT SCOPE CMD...
run_wine_watched() {
    local limit=$1 stall=$2 stall_report=$3 scope=$4 command watcher status
    shift 4
    rm -f "$stall_report"
    # timeout itself is the background job (not a shell around it): the watch looks at its
    # child and stops it through timeout.
    if [ -n "${KELVORA_WINE_PRELOAD:-}" ]; then
        LD_PRELOAD=$KELVORA_WINE_PRELOAD timeout --kill-after=10 "$limit" "$@" &
    else
        timeout --kill-after=10 "$limit" "$@" &
    fi
    command=$!
    (
        # Processor time counts per process, since the last mark: processes of the prefix
        # come and go, and one that ended takes its time with it.
        declare -A mark=() now=()
        since=$SECONDS
        target=$WINEPREFIX
        [ "$scope" = prefix ] || target=$command
        while read -r pid ticks; do mark[$pid]=$ticks; done < <(watched_ticks "$scope" "$target")
        while sleep 5; do
            now=()
            used=0
            while read -r pid ticks; do
                now[$pid]=$ticks
                used=$((used + ticks - ${mark[$pid]:-0}))
            done < <(watched_ticks "$scope" "$target")
            if [ $used -ge 20 ]; then
                since=$SECONDS
                mark=()
                for pid in "${!now[@]}"; do mark[$pid]=${now[$pid]}; done
            elif [ $((SECONDS - since)) -ge "$stall" ]; then
                wine_prefix_processes "$WINEPREFIX" >"$stall_report.tmp"
                mv "$stall_report.tmp" "$stall_report"
                kill -TERM "$command"
                break
            fi
        done
    ) >/dev/null 2>&1 </dev/null &
    watcher=$!
    wait "$command"
    status=$?
    kill "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
    [ ! -f "$stall_report" ] || status=200
    return $status
}

# One attempt at a prefix: it is built beside its final place and moved there only when
# complete, so an interrupted or failed attempt never looks like a usable prefix. Prints
# why it failed.
create_wine_prefix() {
    local prefix=$1 log=$2 building=$1.creating status left
    local deadline=$((SECONDS + prefix_time_limit)) stalled=$2.stalled
    rm -rf "$building"
    export WINEPREFIX=$building
    run_wine_watched "$prefix_time_limit" "$stall_limit" "$stalled" prefix wineboot --init \
        >"$log" 2>&1 </dev/null
    status=$?
    if [ $status -eq 0 ]; then
        # The prefix is written when its server ends, a few seconds after its last process.
        left=$((deadline - SECONDS > 10 ? deadline - SECONDS : 10))
        run_wine_watched "$left" "$stall_limit" "$stalled" prefix wineserver -w \
            >>"$log" 2>&1 </dev/null
        status=$?
    fi
    case $status in
        0) [ -f "$building/system.reg" ] || status=no-registry ;;
        124 | 137) status="did not end within $prefix_time_limit s" ;;
        200) status="stalled: its processes used no processor time for $stall_limit s"
            { echo "processes of the prefix when it stalled:"; cat "$stalled"; } >>"$log" ;;
        *) status="ended with exit status $status" ;;
    esac
    export WINEPREFIX=$prefix
    if [ "$status" = 0 ] && rm -rf "$prefix" && mv "$building" "$prefix"; then
        rm -f "$stalled"
        return 0
    fi
    { echo "processes of the prefix left running:"; wine_prefix_processes "$building"; } >>"$log"
    WINEPREFIX=$building end_wine_server
    rm -rf "$building" "$stalled"
    if [ "$status" = no-registry ]; then
        echo "creating the Wine prefix left no registry (see $log)"
    else
        echo "creating the Wine prefix $status (see $log)"
    fi
    return 1
}

# Starts the prefix's server, kept running, and Wine's session in it: the first Wine
# program on a new server starts wineboot and Wine's services and waits for them. Under
# qemu-i386 one of those services sometimes crashes at start ("Unhandled exception
# 0x00000003 ... at address 00000001") and the waiting program stalls; here that happens
# before any test program, is noticed by the stall watch and tried once more on a fresh
# server. Prints why it failed.
start_wine_session() {
    local log=$1 status
    with_wine_preload wineserver -p >/dev/null 2>&1 || true  # already running is fine
    run_wine_watched "$session_time_limit" "$stall_limit" "$log.stalled" prefix wineboot \
        >"$log" 2>&1 </dev/null
    status=$?
    case $status in
        0) rm -f "$log.stalled"; return 0 ;;
        124 | 137) status="did not end within $session_time_limit s" ;;
        200) status="stalled: its processes used no processor time for $stall_limit s"
            { echo "processes of the prefix when it stalled:"; cat "$log.stalled"; } >>"$log"
            rm -f "$log.stalled" ;;
        *) status="ended with exit status $status" ;;
    esac
    echo "starting Wine's session $status (see $log)"
    return 1
}

# Ends the server of the prefix $WINEPREFIX and every process of it, and waits until it
# has gone. Wine's processes that the server no longer reaches (deadlocked ones under
# qemu) are ended by their process ids.
end_wine_server() {
    local pids
    with_wine_preload timeout --kill-after=5 30 wineserver -k >/dev/null 2>&1 || true
    with_wine_preload timeout --kill-after=5 30 wineserver -w >/dev/null 2>&1 || true
    pids=$(watched_ticks prefix "$WINEPREFIX" | cut -d ' ' -f 1)
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}

# Under qemu-i386 the 32-bit Wine server (wineserver32, the one wine32 brings) crashes now
# and then ("wineserver crashed"), and every Wine process of the prefix then waits for
# ever. Wine's 64-bit server of the same version serves 32-bit programs as well and runs
# natively: it is taken from Debian's wine64 package of the installed version, unpacked
# into DIR (nothing is installed), and used as the `wineserver` first on PATH: these
# scripts start it (`wineserver -p`) before Wine's session and the test programs, so it
# serves every test. Creating a prefix still runs the 32-bit one, which Wine's loader
# starts from beside itself; a crash there is retried on a fresh prefix. When the 64-bit
# server cannot be had, the 32-bit one runs throughout and the start-up retries cover its
# crashes. Chosen once per run (KELVORA_WINE_SERVER): scripts the run starts inherit the
# choice and PATH. Prints which server runs.
use_native_wine_server() {
    local dir=$1 version server
    [ -z "${KELVORA_WINE_SERVER:-}" ] || return 0
    version=$(dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null) || version=
    server=$dir/$version/usr/lib/wine/wineserver64
    if [ -n "$version" ] && [ ! -x "$server" ]; then
        echo "Fetching Wine's 64-bit server (wine64 $version, unpacked into $dir) ..."
        rm -rf "$dir"
        mkdir -p "$dir/download"
        if download_package "wine64=$version" "$dir/download"; then
            dpkg-deb -x "$dir"/download/wine64_*.deb "$dir/$version" 2>/dev/null || true
        fi
        rm -rf "$dir/download"
    fi
    if ! "$server" --version >/dev/null 2>&1; then
        export KELVORA_WINE_SERVER=wineserver32
        echo "Wine's server runs under qemu-i386 (wine64 ${version:-?} could not be had)"
        return 0
    fi
    mkdir -p "$dir/bin"
    printf '#!/bin/sh\nexec "%s" -p0 "$@"\n' "$server" >"$dir/bin/wineserver"
    chmod +x "$dir/bin/wineserver"
    export KELVORA_WINE_SERVER=$server PATH=$dir/bin:$PATH
    echo "Wine's server runs native (wineserver64 of wine64 $version, in $dir)"
}

start_wine() {
    local why session_log
    wine_environment "$1"
    if [ "${KELVORA_32BIT_MODE:-}" = emulated ]; then
        use_native_wine_server "$(dirname "$1")/wine-server"
    fi
    started_prefix=$1
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the Wine prefix (once; about 20 s natively, a minute or more under" \
            "emulation) ..."
        if ! why=$(with_progress "creating the Wine prefix" create_wine_prefix "$1" "$2"); then
            cp "$2" "$2.first-try" 2>/dev/null
            startup_retry_note "$why"
            if ! why=$(with_progress "creating the Wine prefix" create_wine_prefix "$1" "$2"); then
                echo "Wine: $why; the first try failed as well ($2.first-try)" >&2
                exit 1
            fi
        fi
    fi
    export KELVORA_WINE_SERVER_KEPT=1
    session_log=${2%.log}-session.log
    if ! why=$(with_progress "starting Wine's session" start_wine_session "$session_log"); then
        cp "$session_log" "$session_log.first-try" 2>/dev/null
        startup_retry_note "$why"
        end_wine_server
        if ! why=$(with_progress "starting Wine's session" start_wine_session "$session_log"); then
            echo "Wine: $why; the first try failed as well ($session_log.first-try)" >&2
            exit 1
        fi
    fi
}

running_wine_server() {
    local entry
    for entry in $(wine_prefix_proc_dirs "$WINEPREFIX"); do
        # Under qemu-i386 the process is qemu's, with the server's path as its first argument.
        { tr '\0' '\n' <"$entry/cmdline"; } 2>/dev/null | grep -m 1 '/wineserver[0-9]*$' &&
            return 0
    done
    echo "none running"
}

stop_wine() {
    [ -n "$started_prefix" ] || return 0
    WINEPREFIX=$started_prefix end_wine_server
}

# A fresh server, for a program that failed to start: when start_wine kept one running, a
# fresh one with Wine's session started (logged in LOG), tried twice; prints a line for
# each failed try.
restart_wine_server() {
    local why
    end_wine_server
    [ "${KELVORA_WINE_SERVER_KEPT:-0}" = 1 ] || return 0
    why=$(start_wine_session "$1") && return 0
    echo "restarting Wine's server: $why; once more"
    end_wine_server
    why=$(start_wine_session "$1") || echo "restarting Wine's server: $why"
}
