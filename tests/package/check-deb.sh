#!/bin/bash
# The .deb of dist/ as Debian's tools judge it: lintian without errors, hardening-check on
# the program it installs, and the copyright file and changelog Debian asks for.
# Usage: check-deb.sh DEB SOURCE_DIR
set -uo pipefail

Deb=$1
Source=$2
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

lintian --fail-on error "$Deb" >"$Work/lintian" 2>&1
Status=$?
cat "$Work/lintian"
Check "lintian finds no errors" test "$Status" -eq 0

dpkg-deb -x "$Deb" "$Work/root"
# Debian 12's own C start files carry no control-flow protection marks, so no program
# linked there has them: that one check is left out.
hardening-check --nocfprotection "$Work/root/usr/bin/juliaset"
Check "hardening-check: PIE, stack protector, fortify, RELRO, BIND_NOW" \
  hardening-check --quiet --nocfprotection "$Work/root/usr/bin/juliaset"

Doc=$Work/root/usr/share/doc/juliaset
Check "the copyright file says what LICENSE says" \
  bash "$Source/tests/install/check-copyright.sh" "$Doc/copyright" "$Source/LICENSE"

# gzip -n -9: no name and no time in the header (flags 0, mtime 0), best compression (XFL 2).
for File in "$Doc/changelog.Debian.gz" "$Work/root/usr/share/man/man1/juliaset.1.gz"; do
  Header=$(od -An -tx1 -N10 "$File" | tr -d ' \n')
  Check "$(basename "$File"): gzip -n -9 (header $Header)" test "${Header:6:10}" = 0000000000 -a "${Header:16:2}" = 02
done
Check "changelog.Debian.gz's first entry is this version" \
  bash -c "zcat '$Doc/changelog.Debian.gz' | head -1 | grep -qF \"juliaset ($(dpkg-deb -f "$Deb" Version))\""
Check "the manual page reads" bash -c "man -l '$Work/root/usr/share/man/man1/juliaset.1.gz' 2>/dev/null | grep -q 'juliaset - draw the Julia set'"

Summary
