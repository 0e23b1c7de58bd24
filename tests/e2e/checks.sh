# shellcheck shell=bash
# Counted checks, for the test scripts that print "N passed, N failed" last.
# A script sources this, sets OUT and CHECK_LOGS (the files that show what a
# failed check's commands did) and runs `check NAME COMMAND...` for each check.

passed=0
failed=0
CHECK_LOGS=()

# check NAME COMMAND...: runs the command and counts the outcome; a failure is
# appended to OUT/failures.txt with what the logs hold at that moment.
check() {
    local name=$1 log
    shift
    echo "-- $name" >&2
    if "$@"; then
        passed=$((passed + 1))
        echo "   ok" >&2
    else
        failed=$((failed + 1))
        echo "   FAIL" >&2
        {
            echo "== $name"
            for log in "${CHECK_LOGS[@]}"; do
                echo "-- $(basename "$log")"
                cat "$log" 2>/dev/null
            done
        } >>"$OUT/failures.txt"
    fi
}
