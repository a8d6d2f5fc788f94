#!/usr/bin/env bash
# usage: setup_test.sh SETUP-SCRIPT
#
# need_packages against a package database of our own: a package counts as installed only where it
# is installed for this machine's architecture, or for all.
set -euo pipefail
setup=$(realpath "$1")
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT
mkdir bin

# The database: lines of "PACKAGE ARCHITECTURE STATUS". dpkg-query prints its format once for each.
cat >bin/dpkg-query <<'END'
#!/usr/bin/env bash
format=${2#-f=}
found=false
while read -r name architecture status; do
    [[ $name == "$3" ]] || continue
    found=true
    line=${format//'${db:Status-Status}'/$status}
    printf '%b' "${line//'${Architecture}'/$architecture}"
done <"$HERE/database"
$found || echo "dpkg-query: no packages found matching $3" >&2
$found
END
printf '#!/bin/sh\necho amd64\n' >bin/dpkg
# What would be installed, and by whom.
printf '#!/bin/sh\necho "$*" >>"$HERE/apt"\n' >bin/apt-get
printf '#!/bin/sh\n[ "$1" = -n ] && shift\nexec "$@"\n' >bin/sudo
chmod +x bin/*
export HERE=$PWD PATH=$PWD/bin:$PATH

# package, its lines in the database, and whether it is missing
cases=(
    "zlib1g-dev|zlib1g-dev amd64 installed;zlib1g-dev arm64 installed|no"
    "libflac-dev|libflac-dev arm64 installed;libflac-dev amd64 installed|no"
    "locales|locales all installed|no"
    "libogg-dev|libogg-dev arm64 installed|yes"
    "sox|sox amd64 config-files|yes"
    "lame||yes"
)
failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r package lines missing <<<"$case"
    tr ';' '\n' <<<"$lines" >database
    rm -f apt
    if ! (source "$setup" && need_packages "$package") >log 2>&1; then
        echo "need_packages $package failed: $(cat log)"
        failed=1
    fi
    installs=no
    grep -qx "install --yes --no-install-recommends $package" apt 2>/dev/null && installs=yes
    if [[ $installs != "$missing" ]]; then
        echo "With \"$lines\", need_packages $([[ $missing == yes ]] && echo "left out" || echo "installed") $package"
        failed=1
    fi
done
exit $failed
