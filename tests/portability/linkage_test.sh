#!/usr/bin/env bash
# usage: linkage_test.sh DLL
#
# The module exports its nine functions, imports from the manager by ordinal only, and needs no
# runtime library beside it.
set -euo pipefail
dump=$(x86_64-w64-mingw32-objdump -p "$1")

diff <(sed -n 's/^\t\[ *[0-9]*\] \([a-z_]*\)$/\1/p' <<<"$dump") \
    "$(dirname "$0")/../common/zpsdk_dsp/exports.txt"

diff <(sed -n 's/^\tDLL Name: //p' <<<"$dump" | LC_ALL=C sort) \
    <(printf '%s\n' KERNEL32.dll ZPSDK_MANAGER.dll msvcrt.dll)

# The module has no use for memmove (10) and memcmp (12).
sed -n '/DLL Name: ZPSDK_MANAGER/,/^$/p' <<<"$dump" | tail -n +3 | while read -r _ ordinal name; do
    [[ -z $ordinal ]] || echo "$((16#$ordinal)) $name"
done | sort -n | diff - <(printf '%s <none>\n' 1 2 3 4 6 9 11 24 25 26 27 28)
