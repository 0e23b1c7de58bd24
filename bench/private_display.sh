# shellcheck shell=bash
# shellcheck disable=SC2034 # xvfb_pid is for the sourcing script, which stops the server
# private_display FOLDER: starts Xvfb on the first free display (its number
# and log written into FOLDER), exports DISPLAY and sets xvfb_pid; false, with
# the server's log on standard error, when it reports no display.
private_display() {
    exec 3>"$1/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    local display=
    for _ in $(seq 100); do
        display=$(head -n 1 "$1/display" 2>/dev/null)
        [ -n "$display" ] && break
        sleep 0.05
    done
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$1/xvfb.log" >&2; return 1; }
    export DISPLAY=":$display"
}
