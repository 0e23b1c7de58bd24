# shellcheck shell=bash
# Counted checks for the Wine stage's window scripts, which print
# "N passed, N failed" last: a check runs from begin_check to end_check, and
# each fail in it is logged; the first one records the check in
# OUT/failures.txt with the last screenshot (shot, when the script takes them)
# and one of the whole display. finish reports the count and exits with it,
# copying ROOT's logs to OUT after a failure.

passed=0
failed=0
check_name=
check_ok=1

begin_check() {
    check_name=$1
    check_ok=1
    echo "-- $check_name" >&2
}

fail() {
    echo "   FAIL: $*" >&2
    if [ "$check_ok" -eq 1 ]; then
        local tag
        tag=$(printf '%02d' $((passed + failed + 1)))
        printf '%s: %s\n' "$check_name" "$*" >>"$OUT/failures.txt"
        [ -n "${shot:-}" ] && [ -f "$shot" ] && cp "$shot" "$OUT/$tag-last-shot.png"
        [ -n "${DISPLAY:-}" ] && /usr/bin/import -window root "$OUT/$tag-at-failure.png" 2>/dev/null
    fi
    check_ok=0
}

end_check() {
    if [ "$check_ok" -eq 1 ]; then
        passed=$((passed + 1))
        echo "   ok" >&2
    else
        failed=$((failed + 1))
    fi
}

finish() {
    [ "$failed" -eq 0 ] || cp "$ROOT"/*.log "$OUT/" 2>/dev/null
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

# poll SECONDS COMMAND...: runs the command until it succeeds; false on time-out.
poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}
