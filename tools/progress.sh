# Sourced by the scripts: progress lines for the long steps (installing packages, creating
# Wine's prefix, building, the tests), so that none stays silent for long.
#
#   with_progress [--log FILE] WHAT CMD...   runs CMD; while it runs, prints on stderr every
#                                            KELVORA_PROGRESS_INTERVAL seconds (20) a line
#                                            "  ... WHAT: N s". With --log, CMD's output goes
#                                            into FILE, whose last line the progress line
#                                            shows. CMD's exit status. CMD is a program, or a
#                                            function that returns its failures itself (it runs
#                                            in a || list).
#   pass_progress WHAT                       passes its input through line by line; whenever no
#                                            line has come for the interval, prints
#                                            "  ... WHAT: still working, N s since: LAST LINE"

progress_interval=${KELVORA_PROGRESS_INTERVAL:-20}

# The ticker of with_progress: ends when told to, or when the shell it reports for has ended.
progress_ticker() {
    local what=$1 owner=$2 log=$3 started=$SECONDS sleeper last
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    while :; do
        sleep "$progress_interval" &
        sleeper=$!
        wait "$sleeper"
        kill -0 "$owner" 2>/dev/null || exit 0
        last=
        if [ -n "$log" ] && [ -s "$log" ]; then
            last=$(tail -n 1 "$log" | tr -d '\r' | cut -c 1-90)
        fi
        echo "  ... $what: $((SECONDS - started)) s${last:+ ($last)}"
    done
}

with_progress() {
    local log= what ticker status=0
    if [ "$1" = --log ]; then
        log=$2
        shift 2
    fi
    what=$1
    shift
    progress_ticker "$what" "$BASHPID" "$log" >&2 </dev/null &
    ticker=$!
    if [ -n "$log" ]; then
        "$@" >"$log" 2>&1 </dev/null || status=$?
    else
        "$@" || status=$?
    fi
    kill "$ticker" 2>/dev/null
    wait "$ticker" 2>/dev/null
    return $status
}

pass_progress() {
    local what=$1 line pending= quiet=0 last=
    while :; do
        if IFS= read -r -t "$progress_interval" line; then
            printf '%s\n' "$pending$line"
            [ -z "${pending//[[:space:]]/}${line//[[:space:]]/}" ] || last=$pending$line
            pending=
            quiet=0
        elif [ $? -gt 128 ]; then
            # Timed out: what came of a line so far is kept for the rest of it.
            pending+=$line
            quiet=$((quiet + progress_interval))
            last=${last#"${last%%[![:space:]]*}"}
            echo "  ... $what: still working, $quiet s since: ${last:0:80}"
        else
            [ -z "$pending$line" ] || printf '%s\n' "$pending$line"
            return 0
        fi
    done
}
