# Sourced by the set-up checks: verdicts on a case's output, counted in failures.
#
#   expect NAME OUTPUT PATTERN...   "ok   NAME" when OUTPUT has a line matching every PATTERN
#                                   (extended regular expressions), else "FAIL ..." with OUTPUT
#   refuse NAME OUTPUT PATTERN      "FAIL ..." when OUTPUT has a line matching PATTERN
failures=0

expect() {
    local name=$1 output=$2 pattern
    shift 2
    for pattern in "$@"; do
        if ! grep -Eq -- "$pattern" <<<"$output"; then
            echo "FAIL $name: expected /$pattern/ in:"
            sed 's/^/       /' <<<"$output"
            failures=$((failures + 1))
            return
        fi
    done
    echo "ok   $name"
}

refuse() {
    local name=$1 output=$2 pattern=$3
    if grep -Eq -- "$pattern" <<<"$output"; then
        echo "FAIL $name: /$pattern/ in:"
        sed 's/^/       /' <<<"$output"
        failures=$((failures + 1))
    fi
}
