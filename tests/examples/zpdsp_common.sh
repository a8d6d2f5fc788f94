# What zpdsp's test scripts share. Each sets `zpdsp` to the program before it sources this.

fail() {
    echo "$*"
    exit 1
}

# prints PATTERN ARGUMENT...: success, and nothing on standard error.
prints() {
    "$zpdsp" "${@:2}" >out 2>err || fail "zpdsp ${*:2} failed: $(cat err)"
    [[ ! -s err ]] || fail "zpdsp ${*:2} warned: $(cat err)"
    grep -q -- "$1" out || fail "zpdsp ${*:2} did not print $1"
}

# refuses PATTERN ARGUMENT...: one line on standard error, nothing else, and a failing exit.
refuses() {
    ! "$zpdsp" "${@:2}" >out 2>err || fail "zpdsp ${*:2} succeeded"
    [[ ! -s out && $(wc -l <err) == 1 ]] && grep -q -- "$1" err || fail "zpdsp ${*:2}: $(cat err)"
}

# Documents that give their computing times differ in nothing else from run to run. A time of 0 is
# left out, so the whole element goes.
timeless() {
    sed -E 's#<(COMP|TOTAL)_TIME UNITS="ms">[0-9]*</\1_TIME>##g'
}
