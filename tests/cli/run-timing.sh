# What the kill and race tests share (sourced): failing with a reason, and
# the microseconds one whole run of the command line takes.

fail() {
    echo "FAIL: $*"
    exit 1
}

duration() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || fail "the whole run failed: $*"
    end=$(date +%s%N)
    echo "$(((end - start) / 1000))"
}
