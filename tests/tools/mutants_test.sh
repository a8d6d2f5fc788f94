#!/usr/bin/env bash
# ./check mutants on a project of its own: every change to a file that no test links survives and
# is printed, none to a file that its test pins does, a change recorded as harmless is let pass, and
# the project is left as it was.
# usage: mutants_test.sh MUTANTS_PY
set -euo pipefail
tool=$1
fixture=$(dirname "$0")/mutants_fixture
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$fixture" "$work/project"
cd "$work"

fail() {
    echo "$1"
    cat "$2"
    exit 1
}

if python3 "$tool" --root project --sample 0 --jobs 6 project/loose.cpp >loose.txt; then
    fail "A file that no test links gave no survivor:" loose.txt
fi
grep -Eq '^loose.cpp: ([1-9][0-9]*) changes, 0 did not build, 0 caught, \1 survived' loose.txt ||
    fail "Every change to a file that no test links must survive:" loose.txt
if ! grep -q '^loose.cpp:3: swaps < for <=$' loose.txt || ! grep -q '^+    if (x <= floor) {$' loose.txt
then
    fail "A survivor is printed with its line and as a diff:" loose.txt
fi

python3 "$tool" --root project --sample 0 --jobs 6 project/pinned.cpp >pinned.txt ||
    fail "A file that its test pins gave survivors:" pinned.txt
grep -Eq '^pinned.cpp: [1-9][0-9]* changes, 0 did not build, [1-9][0-9]* caught, 0 survived, 1 recorded' \
    pinned.txt || fail "Only the harmless change may survive in a file that its test pins:" pinned.txt

rm -r project/build
diff -r "$fixture" project >changed.txt || fail "The run changed the project:" changed.txt
