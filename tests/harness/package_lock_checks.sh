#!/usr/bin/env bash
# How the package step (tools/ensure_packages.sh) meets another program that holds the
# package manager's lock: it waits, saying who holds it, and installs once the lock is free;
# it gives up after its bound, saying so, without calling apt-get. Stand-ins for dpkg-query
# and apt-get come first on PATH, and a file of this test's own stands for the lock files.
#
#   package_lock_checks.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
work=$2/package-lock-checks
source "$(dirname "$0")/expect.sh"
rm -rf "$work"
mkdir -p "$work/bin"
lock=$work/lock-frontend
touch "$lock"

# Every package is missing; apt-get notes its arguments and whether the lock was free then.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
if flock -n "$STAND_IN_LOCK" true; then state=free; else state=held; fi
echo "apt-get $* (lock $state)" >>"$STAND_IN_CALLS"
EOF
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"

# Holds the lock for SECONDS in the background (the holder is flock, as the kernel names it),
# then runs ensure_packages with a bound of WAIT seconds; prints its output, status and calls.
install_while_held() {
    local seconds=$1 wait=$2 holder
    rm -f "$work/calls"
    touch "$work/calls"
    if [ "$seconds" -gt 0 ]; then
        flock "$lock" sleep "$seconds" >/dev/null 2>&1 </dev/null &
        holder=$!
        # Until the kernel lists the lock.
        until grep -q "FLOCK.* $holder " /proc/locks; do sleep 0.1; done
    fi
    PATH="$work/bin:$PATH" STAND_IN_LOCK=$lock STAND_IN_CALLS=$work/calls \
        KELVORA_PACKAGE_LOCK_WAIT=$wait KELVORA_PROGRESS_INTERVAL=2 \
        bash -c 'source "$1/tools/ensure_packages.sh"; package_lock_files=("$2")
                 ensure_packages some-package' _ "$source_dir" "$lock" 2>&1
    echo "status=$?"
    cat "$work/calls"
    if [ -n "${holder:-}" ]; then
        kill $(pgrep -P "$holder") "$holder" 2>/dev/null
        wait "$holder" 2>/dev/null
    fi
}

output=$(install_while_held 0 30)
expect "lock free: installs at once" "$output" "^status=0$" \
    "^apt-get .*update -q \\(lock free\\)$" "^apt-get .*install -y -q some-package \\(lock free\\)$"
refuse "lock free: no waiting" "$output" "Waiting"

# Held for 5 s: the package step waits, names the holder, and calls apt-get only afterwards.
output=$(install_while_held 5 30)
expect "lock held for a while: waits, then installs" "$output" \
    "^Waiting for the package manager: flock \\(pid [0-9]+\\) holds its lock \\(waiting at most 30 s\\)" \
    "^  \\.\\.\\. waiting for the package manager: [0-9]+ s \\(flock" \
    "^The package manager's lock is free after [0-9]+ s$" "^status=0$" \
    "^apt-get .*install -y -q some-package \\(lock free\\)$"
refuse "lock held for a while: apt-get never meets it" "$output" "lock held\\)$"

# Held for longer than the bound: gives up after it, saying so, and never calls apt-get.
begin=$SECONDS
output=$(install_while_held 60 3)
expect "lock held beyond the bound: a failure, saying so" "$output" \
    "^packages: flock \\(pid [0-9]+\\) still holds the package manager's lock after 3 s" \
    "^status=1$"
refuse "lock held beyond the bound: apt-get not called" "$output" "^apt-get "
[ $((SECONDS - begin)) -lt 20 ] || {
    echo "FAIL lock held beyond the bound: took $((SECONDS - begin)) s with a bound of 3 s"
    failures=$((failures + 1))
}

[ $failures -eq 0 ]
