#!/usr/bin/env bash
# usage: exports_test.sh LIBRARY
set -euo pipefail

nm --dynamic --defined-only --format=just-symbols "$1" | LC_ALL=C sort |
    diff - "$(dirname "$0")/exports.txt"
