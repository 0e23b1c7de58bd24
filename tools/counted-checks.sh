# shellcheck shell=bash
# shellcheck disable=SC2034 # the counts are read by the sourcing script
# The counted checks of the tools' stages, which end with "N passed, N failed":
# `pass NAME` and `fail NAME` print the outcome and count it.
passed=0
failed=0

pass() {
    echo "ok: $1"
    passed=$((passed + 1))
}
fail() {
    echo "FAILED: $1"
    failed=$((failed + 1))
}
