#!/bin/bash
# A test prefix as wine-run makes it, a copy of the build's clean prefix: it shares only the
# PE files of drive_c/windows with it, its registry and every other file are its own, its
# user folders lead to the caller's HOME, and what Wine writes into it (the registry, win.ini)
# does not reach the clean prefix.
# Usage: check-prefix-copy.sh WINE_RUN CLEAN_DIR WORK_DIR   (WINEARCH from the environment)
set -uo pipefail

WineRun=$1
CleanDir=$2
Work=$3

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

rm -rf "$Work"
mkdir -p "$Work/home/Desktop"
export HOME=$Work/home WINEPREFIX=$Work/prefix JULIASET_WINE_CLEAN_DIR=$CleanDir
Clean=$JULIASET_WINE_CLEAN_DIR/wine-clean-$WINEARCH
"$WineRun" --prepare || exit 1

# Shared: the files of the copy that are files of the clean prefix too.
Shared=$(cd "$WINEPREFIX" && find . -type f -links +1 -printf '%P\n')
NotPe=$(cd "$WINEPREFIX" && while IFS= read -r File; do
  [[ $File == drive_c/windows/* ]] && [[ $(head -c 2 "$File") == MZ ]] || echo "$File"
done <<<"$Shared")
Check "it shares files with the clean prefix ($(wc -l <<<"$Shared") of them)" test -n "$Shared"
Check "it shares PE files of drive_c/windows only (not: $(head -n 3 <<<"$NotPe"))" test -z "$NotPe"
for File in system.reg user.reg userdef.reg drive_c/windows/win.ini drive_c/windows/system.ini; do
  Check "$File is its own" test "$(stat -c %h "$WINEPREFIX/$File")" = 1
done
Users=$WINEPREFIX/drive_c/users/$(id -un)
Check "its Desktop leads to HOME's Desktop" test "$(readlink "$Users/Desktop")" = "$HOME/Desktop"
Check "its Documents lead to HOME" test "$(readlink "$Users/Documents")" = "$HOME"

Before=$(cat "$Clean/system.reg" "$Clean/user.reg" "$Clean/drive_c/windows/win.ini" | sha256sum)
"$WineRun" reg add 'HKCU\Software\JuliasetProbe' /v Probe /d copied /f >/dev/null 2>&1
"$WineRun" reg add 'HKLM\Software\JuliasetProbe' /v Probe /d copied /f >/dev/null 2>&1
"$WineRun" cmd /c 'echo [JuliasetProbe]>>C:\windows\win.ini' >/dev/null 2>&1
for File in user.reg system.reg drive_c/windows/win.ini; do
  Check "Wine wrote to the copy's $File" grep -q JuliasetProbe "$WINEPREFIX/$File"
done
Check "the clean prefix has none of it" \
  test "$(cat "$Clean/system.reg" "$Clean/user.reg" "$Clean/drive_c/windows/win.ini" | sha256sum)" = "$Before"
Check "no shared file written to" "$WineRun" --check-clean
Summary
