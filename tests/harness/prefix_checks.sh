#!/usr/bin/env bash
# How start_wine (tools/wine_env.sh) creates a Wine prefix when wineboot fails or hangs:
# stand-ins for wineboot and wineserver come first on PATH, so no Wine process runs.
#
#   prefix_checks.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
work=$2/prefix-checks
source "$(dirname "$0")/expect.sh"
rm -rf "$work"
mkdir -p "$work/bin"

# wineboot --init: STAND_IN says how it behaves: "ok", "fail-once" (exit status 3 on the
# first call only), "fail" (always 3), "hang" (idle), "spin" (busy for 8 s, then done) or
# "churn" (busy processes one after another, a long one first, for 23 s);
# calls are counted in $work/calls. A failing or hanging one has written a registry
# already, as Wine's server does when it ends. wineboot without --init (starting Wine's
# session): SESSION_STAND_IN says how it behaves ("ok", "fail-once", "hang"); calls are
# counted in $work/session-calls.
cat >"$work/bin/wineboot" <<'EOF'
#!/usr/bin/env bash
if [ "${1:-}" != --init ]; then
    echo x >>"$SESSION_STAND_IN_CALLS"
    case $SESSION_STAND_IN in
        fail-once) [ "$(wc -l <"$SESSION_STAND_IN_CALLS")" -gt 1 ] || exit 4 ;;
        hang) exec sleep 600 ;;
    esac
    exit 0
fi
echo x >>"$STAND_IN_CALLS"
mkdir -p "$WINEPREFIX" && touch "$WINEPREFIX/system.reg"
case $STAND_IN in
    fail) exit 3 ;;
    fail-once) [ "$(wc -l <"$STAND_IN_CALLS")" -gt 1 ] || exit 3 ;;
    hang) exec sleep 600 ;;
    spin) exec "$(dirname "$0")/wine-busy" -c 'end=$((SECONDS + 8))
                                               while [ $SECONDS -lt $end ]; do :; done' ;;
    churn)
        for seconds in 8 3 3 3 3 3; do
            "$(dirname "$0")/wine-busy" -c "end=\$((SECONDS + $seconds))
                                            while [ \$SECONDS -lt \$end ]; do :; done"
        done ;;
esac
EOF
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
# A busy process that the stall watch counts as Wine's own: a shell under a Wine name.
cp "$(command -v bash)" "$work/bin/wine-busy"
chmod +x "$work/bin/wineboot" "$work/bin/wineserver"

# Runs start_wine in a fresh bash; prints its output, its exit status and what is left.
start() {
    local mode=$1 stand_in=$2 time_limit=${3:-2} stall_limit=${4:-30} session=${5:-ok}
    rm -rf "$work/prefix" "$work/prefix.creating" "$work/calls" "$work/session-calls"
    touch "$work/calls" "$work/session-calls"
    PATH="$work/bin:$PATH" STAND_IN=$stand_in STAND_IN_CALLS=$work/calls \
        SESSION_STAND_IN=$session SESSION_STAND_IN_CALLS=$work/session-calls \
        KELVORA_32BIT_MODE=$mode KELVORA_WINE_PRELOAD= KELVORA_PREFIX_TIME_LIMIT=$time_limit \
        KELVORA_STALL_LIMIT=$stall_limit \
        bash -c 'source "$1/tools/wine_env.sh"; start_wine "$2/prefix" "$2/wineboot.log"
                 echo "started"' _ "$source_dir" "$work" 2>&1
    echo "status=$?"
    echo "wineboot calls=$(wc -l <"$work/calls") session starts=$(wc -l <"$work/session-calls")"
    [ -f "$work/prefix/system.reg" ] && echo "prefix made"
    [ -e "$work/prefix.creating" ] && echo "half-made prefix left"
}

output=$(start native ok)
expect "made at the first try" "$output" "^started$" "^wineboot calls=1 session starts=1$" \
    "^prefix made$"
refuse "made at the first try: no note" "$output" "retried:"

output=$(start native fail-once)
expect "fails once, natively: retried on a fresh prefix with the note" "$output" \
    "^retried: start-up failed: creating the Wine prefix ended with exit status 3 " "^started$" \
    "^wineboot calls=2 " "^prefix made$"
refuse "fails once: nothing half-made left" "$output" "half-made"

output=$(start emulated fail-once)
expect "fails once, emulated: the emulated note" "$output" \
    "^retried: emulated start-up failed: creating the Wine prefix ended with exit status 3 " "^started$"

output=$(start emulated fail)
expect "fails twice: a failure, saying so" "$output" \
    "^Wine: creating the Wine prefix ended with exit status 3 .*the first try failed as well" "^status=1$" \
    "^wineboot calls=2 "
refuse "fails twice: not started, no prefix" "$output" "^started$|^prefix made$|half-made"

begin=$SECONDS
output=$(start emulated hang)
expect "hangs: stopped by the prefix's own time limit, then retried once" "$output" \
    "^retried: emulated start-up failed: creating the Wine prefix did not end within 2 s" \
    "^Wine: creating the Wine prefix did not end within 2 s" "^status=1$" "^wineboot calls=2 "
refuse "hangs: no prefix" "$output" "^prefix made$|half-made"
[ $((SECONDS - begin)) -lt 30 ] || {
    echo "FAIL hangs: took $((SECONDS - begin)) s with a time limit of 2 s"
    failures=$((failures + 1))
}

# Idle for ever, with a long time limit: stopped as stalled after the stall limit.
begin=$SECONDS
output=$(start native hang 300 4)
expect "idle: stopped as stalled, retried once" "$output" \
    "^retried: start-up failed: creating the Wine prefix stalled: its processes used no processor time for 4 s" \
    "^status=1$" "^wineboot calls=2 "
[ $((SECONDS - begin)) -lt 60 ] || {
    echo "FAIL idle: took $((SECONDS - begin)) s with a stall limit of 4 s"
    failures=$((failures + 1))
}
grep -q "processes of the prefix when it stalled:" "$work/wineboot.log" &&
    grep -q "sleep 600" "$work/wineboot.log" && echo "ok   idle: the log names the stalled processes" || {
    echo "FAIL idle: the log does not name the stalled processes:"
    sed 's/^/       /' "$work/wineboot.log"
    failures=$((failures + 1))
}

# Starting Wine's session fails once: tried once more on a fresh server.
output=$(start emulated ok 2 30 fail-once)
expect "session fails once: retried with the note" "$output" \
    "^retried: emulated start-up failed: starting Wine's session ended with exit status 4" \
    "^started$" "session starts=2$"

# Starting Wine's session stalls twice: a failure, found by the stall watch.
output=$(start native ok 300 4 hang)
expect "session stalls: retried once, then a failure" "$output" \
    "^retried: start-up failed: starting Wine's session stalled" \
    "^Wine: starting Wine's session stalled.*the first try failed as well" "^status=1$" \
    "session starts=2$"

# Busy for longer than the stall limit: not stalled.
output=$(start native spin 300 4)
expect "busy: not taken as stalled" "$output" "^started$" "^wineboot calls=1 " "^prefix made$"

# Busy processes that come and go: one that ended takes its processor time with it, and the
# work of the next ones still counts.
# (A stall limit of two polls of the watch and more: the time of a process that ended
# between two polls is not seen.)
output=$(start native churn 300 12)
expect "busy processes coming and going: not taken as stalled" "$output" "^started$" \
    "^wineboot calls=1 " "^prefix made$"

[ $failures -eq 0 ]
