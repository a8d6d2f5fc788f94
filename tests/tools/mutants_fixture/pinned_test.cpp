/*
 * Checks the functions of pinned.h on small fixed values. A failed check is printed and counted
 * instead of ending the run, so one run shows them all, and the exit status is 1 if there were
 * any.
 */
#include <array>
#include <cstdio>

#include "pinned.h"

int main() {
    int failures = 0;
    const auto expect = [&](bool holds, const char* what) {
        if (!holds) {
            std::printf("wrong: %s\n", what);
            ++failures;
        }
    };
    expect(clampedSum(2, 3, 10) == 5, "a sum below the limit");
    expect(clampedSum(20, 1, 10) == 10, "a sum above the limit");

    // Both bounds, and a value on each side of them.
    const std::array values{1, 2, 5, 6, 9};
    // Starting at 100 shows that countInside adds to the total and doesn't overwrite it: 2 and 5
    // are inside, so it becomes 107.
    int total = 100;
    expect(countInside(values, 2, 6, total) == 2, "the count of values in the range");
    expect(total == 107, "the total of the values in the range");

    expect(half(3.0) == 1.5, "half of 3");
    expect(isOdd(3) && !isOdd(2), "odd and even");
    return failures == 0 ? 0 : 1;
}
