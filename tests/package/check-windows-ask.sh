#!/bin/bash
# The 64-bit installer, not silent, where the 32-bit program is installed (a fresh 64-bit
# Wine prefix, a private Xvfb): before any page it asks whether to replace that copy, and
# "No" leaves it as it was and installs nothing.
# Usage: check-windows-ask.sh WIN32_INSTALLER WIN64_INSTALLER WORK_DIR SOURCE_DIR
set -uo pipefail

First=$1
Second=$2
Work=$3
Source=$4

# shellcheck source=../support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

FreshPrefix win64
Install "$First" /S
Check "the 32-bit program installed (status $Status)" test "$Status" -eq 0
Snapshot installed
StartXvfb 1024x768 || exit 1
trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null; StopXvfb' EXIT

# The question is the installer's only window until it is answered.
wine "$Second" >"$Work/setup.log" 2>&1 &
Setup=$!
Deadline=$((SECONDS + 30))
until Box=$(xdotool search --name '^juliaset Setup$' 2>/dev/null | head -n 1) && [[ -n $Box ]]; do
  ((SECONDS < Deadline)) || break
  sleep 0.2
done
Check "the installer asks before replacing the 32-bit program" test -n "$Box"
sleep 1
xwd -root -silent >"$Work/question.xwd" 2>/dev/null
# "No": the box's keyboard answer.
xdotool key n
Deadline=$((SECONDS + 30))
while kill -0 "$Setup" 2>/dev/null && ((SECONDS < Deadline)); do sleep 0.2; done
if kill -0 "$Setup" 2>/dev/null; then
  Check "\"No\" ends the installer" false
  Summary
  exit 1
fi
Check "\"No\" ends the installer" true
wineserver -w
Check "the 32-bit entry is still there" test -n "$(Entry 32)"
Check "no 64-bit entry" test -z "$(Entry 64)"
Check "the 32-bit program is still there" test -f "$Drive/Program Files (x86)/juliaset/juliaset.exe"
CheckAsBefore installed
Summary
