# usage: awk -f compare.awk EXPECTED ACTUAL
#
# Compares two outputs of dump_results: numbers within their line's tolerances, all else exactly.

function abs(x) { return x < 0 ? -x : x }

function is_number(text) { return text ~ /^-?[0-9.]+(e[-+][0-9]+)?$/ }

function complain(what) {
    if (++failures <= 20) print "line " FNR " (" $1 "): " what
}

{ sub(/\r$/, "") }

NR == FNR { expected[++lines] = $0; next }

{
    ++compared
    if (split(expected[FNR], want) != NF) {
        complain("another number of values")
        next
    }
    for (i = 1; i <= NF; ++i) {
        if ($i "" == want[i] "") {
            ++equal
        } else if (is_number($i) && is_number(want[i]) && abs($i - want[i]) <= $2 + $3 * abs(want[i])) {
            ++near
        } else {
            complain("value " (i - 3) " is " $i ", not " want[i])
        }
    }
}

END {
    if (lines == 0 || compared != lines) complain(compared " lines in place of " lines)
    printf "%d values equal, %d within rounding, %d wrong\n", equal, near, failures
    exit failures > 0
}
