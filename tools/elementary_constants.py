#!/usr/bin/env python3
"""Prints the irrational constants of src/platform/elementary.cpp, as hexadecimal doubles.

Each is computed in exact rational arithmetic to 300 bits from a series, then split into doubles of
the widths that the code needs: a head short enough to be multiplied exactly, and tails.
"""
from fractions import Fraction
import math

EPSILON = Fraction(1, 2**300)


def atan_of_inverse(n):
    """atan(1/n) by its Taylor series."""
    total, term, k = Fraction(0), Fraction(1, n), 0
    while term > EPSILON:
        total += (-1) ** k * term / (2 * k + 1)
        term /= n * n
        k += 1
    return total


def atan(x):
    """atan(x) for |x| < 1."""
    total, term, k = Fraction(0), x, 0
    while abs(term) > EPSILON:
        total += (-1) ** k * term / (2 * k + 1)
        term *= x * x
        k += 1
    return total


def ln(x):
    """ln(x) = 2 atanh((x - 1) / (x + 1)), for x near 1."""
    s = (x - 1) / (x + 1)
    total, term, k = Fraction(0), s, 0
    while abs(term) > EPSILON:
        total += term / (2 * k + 1)
        term *= s * s
        k += 1
    return 2 * total


def rounded(v, bits):
    """v rounded to `bits` significant bits."""
    e = math.floor(math.log2(abs(float(v))))
    scale = Fraction(2) ** (bits - 1 - e)
    return Fraction(round(v * scale)) / scale


def parts(name, v, widths):
    out = []
    for width in widths:
        head = rounded(v, width)
        out.append(head)
        v -= head
    print(f"{name:16}", " ".join(float(p).hex() for p in out), f"(then {float(v):.2g})")


PI = 4 * (4 * atan_of_inverse(5) - atan_of_inverse(239))  # Machin's formula
LN2 = sum(Fraction(1, k * 2**k) for k in range(1, 320))  # ln 2 = sum of 1 / (k 2^k)
LN10 = 3 * LN2 + ln(Fraction(10, 8))

parts("ln 2", LN2, [42, 53])
parts("ln 2", LN2, [53, 53])
parts("ln 2 / 64", LN2 / 64, [39, 53])
parts("1 / ln 2", 1 / LN2, [53, 53])
parts("1 / ln 10", 1 / LN10, [53, 53])
parts("pi / 2", PI / 2, [33, 33, 33, 53])
parts("pi / 2", PI / 2, [53, 53])
parts("pi / 4", PI / 4, [53, 53])
parts("pi", PI, [53, 53])
parts("2 / pi", 2 / PI, [53])
parts("atan(1/2)", atan(Fraction(1, 2)), [53, 53])

# The bits of 2 / pi, 32 at a time, from floor(2^1280 2 / pi), with pi to 1,440 bits in integers.
BITS = 1280
scale = 1 << (BITS + 160)
def atan_of_inverse_fixed(n):
    total, term, k = 0, scale // n, 0
    while term:
        total += (-1) ** k * (term // (2 * k + 1))
        term //= n * n
        k += 1
    return total
pi_fixed = 4 * (4 * atan_of_inverse_fixed(5) - atan_of_inverse_fixed(239))
two_over_pi = (2 * scale << BITS) // pi_fixed
words = [(two_over_pi >> (32 * (BITS // 32 - 1 - i))) & 0xFFFFFFFF for i in range(BITS // 32)]
print("2 / pi, 1280 bits:")
for row in range(0, len(words), 8):
    print("    " + ", ".join(f"0x{w:08x}" for w in words[row:row + 8]) + ",")
