#!/bin/bash
# The setup over another version of juliaset, under Wine in a fresh prefix: the installed
# version is made newer (1.0.1) and older (0.9.0) than the setup's in the entry the setup
# reads it from. Over a newer one the silent setup refuses with status 4 and changes nothing;
# with its pages it asks first (shown on a private Xvfb), and No changes nothing either. Over
# an older one it upgrades in place; over the same one it reinstalls.
# Usage: check-windows-versions.sh INSTALLER WINEARCH VERSION WORK_DIR SOURCE_DIR
set -uo pipefail

Installer=$1
Arch=$2
Version=$3
Work=$4
Source=$5

# shellcheck source=../support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

Bits=$(InstallerBits "$Installer")
FreshPrefix "$Arch"
StartXvfb 1024x768 || exit 1
trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null; StopXvfb' EXIT
Place=$(UnixPath "$(DefaultMachineFolder "$Bits" "$Arch")")

# Installed VERSION: the entry says that version is installed.
Installed() {
  wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\juliaset' \
    /v DisplayVersion /d "$1" /f "/reg:$Bits" >/dev/null 2>&1
  wineserver -w
}
Fingerprint() {
  (cd "$Place" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
  Entry "$Bits"
}

Install "$Installer" /S
Check "installed (status $Status)" test "$Status" -eq 0

Installed 1.0.1
echo "changed by the test" >>"$Place/LICENSE"
Before=$(Fingerprint)
Install "$Installer" /S
Check "silent over a newer version: status 4 (was $Status)" test "$Status" -eq 4
Check "silent over a newer version: nothing changed" test "$(Fingerprint)" = "$Before"

wine "$Installer" >"$Work/setup.log" 2>&1 &
Setup=$!
Deadline=$((SECONDS + 30))
until [[ -n $(xdotool search --onlyvisible --name '^juliaset Setup$' 2>/dev/null) ]]; do
  ((SECONDS < Deadline)) || break
  sleep 0.2
done
Check "with its pages over a newer version: it asks" \
  test -n "$(xdotool search --onlyvisible --name '^juliaset Setup$' 2>/dev/null)"
sleep 1
xwd -root -silent >"$Work/setup-asks-downgrade.xwd" 2>/dev/null
# No is the default answer.
xdotool key Return
Deadline=$((SECONDS + 30))
while kill -0 "$Setup" 2>/dev/null && ((SECONDS < Deadline)); do sleep 0.2; done
wait "$Setup"
Status=$?
wineserver -w
Check "No: status 4 (was $Status)" test "$Status" -eq 4
Check "No: nothing changed" test "$(Fingerprint)" = "$Before"

Installed 0.9.0
Install "$Installer" /S
Check "silent over an older version: status 0 (was $Status)" test "$Status" -eq 0
Check "silent over an older version: upgraded to $Version" test "$(EntryString "$Bits" DisplayVersion)" = "$Version"
Check "silent over an older version: the files are replaced" cmp -s "$Place/LICENSE" "$Source/LICENSE"

echo "changed by the test" >>"$Place/LICENSE"
Install "$Installer" /S
Check "silent over the same version: status 0 (was $Status)" test "$Status" -eq 0
Check "silent over the same version: reinstalled" cmp -s "$Place/LICENSE" "$Source/LICENSE"

Install "$Place/Uninstall.exe" /S
Check "the uninstaller exits with status 0 (was $Status)" test "$Status" -eq 0
Check "the entry is gone" test -z "$(Entry "$Bits")"
Summary
