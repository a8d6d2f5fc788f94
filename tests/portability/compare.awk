# usage: awk -f compare.awk EXPECTED ACTUAL
#
# Compares two outputs of dump_results, value by value. Only the line ends may differ.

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
        } else {
            complain("value " (i - 1) " is " $i ", not " want[i])
        }
    }
}

END {
    if (lines == 0 || compared != lines) complain(compared " lines in place of " lines)
    printf "%d values equal, %d wrong\n", equal, failures
    exit failures > 0
}
