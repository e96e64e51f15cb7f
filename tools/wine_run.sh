#!/usr/bin/env bash
# Runs a test program of the simulated host under Wine and gives the verdict on it.
#
#   wine_run.sh [--timeout SECONDS] [--expect-line REGEX [--started-line REGEX]]
#               PROGRAM [ARGS...]
#
# A GoogleTest program (the default) passes when GoogleTest's own XML report says that at
# least one test ran and none failed, and the program then ended with status 0. Wine's exit
# status alone never passes a program: under qemu-i386 emulation Wine has been seen to end
# a test program early with status 0. With --expect-line (programs without GoogleTest,
# such as the benchmark) the program passes when it ends with status 0 and printed a line
# matching REGEX. The last line of the output is the verdict, "runner: PASSED ..." or
# "runner: FAILED ...".
#
# A program that ends before its tests started (no GoogleTest banner or test line and no
# report; with --expect-line, no line matching --started-line when that is given) failed
# to start: under qemu-i386 Wine sometimes dies while starting a process. It is started
# once more on a fresh Wine server, after a line "retried: ... start-up failed: ..." that
# says why, and the second start decides. A program in which a test started, or one
# stopped by the time limit, is judged on its only run. Both starts see KELVORA_RUN_STATE,
# a folder (as a Windows path) kept for this runner's run, where a program may leave state
# across its starts. A program whose Wine processes all stay idle (no processor time) for
# KELVORA_STALL_LIMIT seconds (30) waits for ever: it is stopped then, and counts as ended.
#
# The output goes to a file that is printed afterwards: Wine's background processes
# inherit the output handles, and a pipe handed to them (ctest's) would stay open after
# the program ends.
set -u
source "$(dirname "$0")/wine_env.sh"

time_limit=300
expect_line=
started_line=
while [ $# -gt 0 ]; do
    case "$1" in
        --timeout) time_limit=$2; shift 2 ;;
        --expect-line) expect_line=$2; shift 2 ;;
        --started-line) started_line=$2; shift 2 ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || {
    echo "usage: wine_run.sh [--timeout S] [--expect-line REGEX [--started-line REGEX]]" \
        "PROGRAM [ARGS...]" >&2
    exit 2
}
# GoogleTest's banner, or the line of a test starting.
[ -n "$expect_line" ] || started_line=${started_line:-'^\[==========\] Running |^\[ RUN      \] '}
wine_environment "${WINEPREFIX:-${KELVORA_DEFAULT_WINEPREFIX:-$HOME/.wine}}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/output.txt
report=$work/report.xml
mkdir "$work/state"
export KELVORA_RUN_STATE="Z:$work/state"
[ -n "$expect_line" ] || export GTEST_OUTPUT="xml:Z:$report"

stalled=$work/stalled.txt
run_program() {
    rm -f "$report"
    run_wine_watched "$time_limit" "$stall_limit" "$stalled" command wine "$@" >"$log" 2>&1 </dev/null
}

run_program "$@"
status=$?
if [ -n "$started_line" ] && [ $status -ne 124 ] && [ $status -ne 137 ] &&
   [ ! -s "$report" ] && ! grep -Eq -- "$started_line" "$log"; then
    cat "$log"
    if [ $status -eq 200 ]; then
        why="the program stalled (no processor time for $stall_limit s) before its first test"
    else
        why="the program ended (exit status $status) before its first test"
    fi
    startup_retry_note "$why; starting it once more on a fresh Wine server"
    restart_wine_server "$work/session.log"
    run_program "$@"
    status=$?
fi
cat "$log"

verdict() {
    echo "runner: $*"
    [ "$1" = PASSED ]
}

if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    verdict FAILED "the program did not end within $time_limit s and was stopped"
elif [ $status -eq 200 ]; then
    echo "processes of the Wine prefix when the program stalled:"
    cat "$stalled"
    verdict FAILED "the program stalled: its Wine processes used no processor time for" \
        "$stall_limit s, and it was stopped"
elif [ -n "$expect_line" ]; then
    if ! grep -Eq -- "$expect_line" "$log"; then
        verdict FAILED "the program ended (exit status $status) without printing a line" \
            "matching '$expect_line'"
    elif [ $status -ne 0 ]; then
        verdict FAILED "the program finished its output but ended with exit status $status"
    else
        verdict PASSED "the program printed its last line and ended with status 0"
    fi
elif [ ! -s "$report" ]; then
    verdict FAILED "GoogleTest wrote no report: the program ended (exit status $status)" \
        "before its tests finished"
else
    # GoogleTest's totals: tests (those selected), failures, errors; skipped tests are run
    # but marked; a test that ran carries result="completed".
    totals=$(grep -m 1 -o '<testsuites [^>]*' "$report")
    attribute() { sed -n "s/.* $1=\"\\([0-9]*\\)\".*/\\1/p" <<<"$totals"; }
    tests=$(attribute tests)
    failures=$(attribute failures)
    errors=$(attribute errors)
    ran=$(grep -c 'result="completed"' "$report")
    if [ -z "$tests" ] || [ -z "$failures" ] || [ -z "$errors" ]; then
        verdict FAILED "GoogleTest's report could not be read"
    elif [ $((failures + errors)) -gt 0 ]; then
        verdict FAILED "$((failures + errors)) of $ran tests failed (GoogleTest's report;" \
            "exit status $status)"
    elif [ "$ran" -eq 0 ]; then
        verdict FAILED "no test ran"
    elif [ $status -ne 0 ]; then
        verdict FAILED "all $ran tests passed, but the program then ended with exit status" \
            "$status"
    else
        verdict PASSED "$ran tests ran, all passed"
    fi
fi
