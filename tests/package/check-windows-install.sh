#!/bin/bash
# Installs a Windows installer the way a user's silent install does, under Wine in a fresh
# prefix of its own: the files land in Program Files\juliaset, the Add/Remove Programs entry
# and the Start-menu shortcut are there, the shortcut's target starts the program and its
# Draw paints the model's picture (the end-to-end test); then the silent uninstaller leaves
# the prefix as it was before.
# Usage: check-windows-install.sh INSTALLER WINEARCH FOLDER VERSION WORK_DIR SOURCE_DIR E2E_TEST
#   WINEARCH  win32 or win64: the prefix's kind
#   FOLDER    where it must install: "Program Files", or "Program Files (x86)" for the
#             32-bit installer in a 64-bit prefix
set -uo pipefail

Installer=$1
Arch=$2
Folder=$3
Version=$4
Work=$5
Source=$6
E2E=$7
WineRun=$Source/cmake/toolchains/wine-run

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
# shellcheck source=draw-under-wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/draw-under-wine.sh"
Finish() {
  Summary
  exit
}

rm -rf "$Work"
mkdir -p "$Work/home"
export WINEPREFIX=$Work/prefix WINEARCH=$Arch WINEDEBUG=-all HOME=$Work/home
# No menu entries for the user's own desktop from the shortcuts the installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
"$WineRun" --prepare || exit 1
Drive=$WINEPREFIX/drive_c

# In a 64-bit prefix the 32-bit program's entries belong in the registry's 32-bit view.
View='Software\\\\'
if [[ $Arch == win64 && $Folder == *"(x86)"* ]]; then
  View='Software\\\\Wow6432Node\\\\'
fi
Target="C:\\$Folder\\juliaset\\juliaset.exe"
InstallDir=$Drive/$Folder/juliaset
Shortcut="$Drive/ProgramData/Microsoft/Windows/Start Menu/Programs/juliaset/juliaset.lnk"

# What the prefix holds before: files, and the registry's keys.
Snapshot() {  # Snapshot NAME
  wineserver -w
  (cd "$Drive" && find . ! -path './users/*/Temp*' ! -path './windows/*' | sort) >"$Work/$1.files"
  grep -h '^\[' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | sed 's/\] [0-9]*$/]/' |
    sort >"$Work/$1.keys"
}
Snapshot before

wine "$Installer" /S
Status=$?
wineserver -w
Check "the installer exits with status 0 (was $Status)" test "$Status" -eq 0
Check "juliaset.exe in $Folder\\juliaset" test -f "$InstallDir/juliaset.exe"
Check "LICENSE beside it, the project's own" cmp -s "$InstallDir/LICENSE" "$Source/LICENSE"
Check "the uninstaller beside it" test -f "$InstallDir/Uninstall.exe"

# The Add/Remove Programs entry, as the registry file has it.
Entry=$(awk -v key="[${View}Microsoft\\\\\\\\Windows\\\\\\\\CurrentVersion\\\\\\\\Uninstall\\\\\\\\juliaset]" '
  index($0, key) == 1 { inside = 1; next }
  /^\[/ { inside = 0 }
  inside' "$WINEPREFIX/system.reg")
echo "Add/Remove Programs entry:"
echo "$Entry"
Value() { sed -n "s/^\"$1\"=\"\(.*\)\"$/\1/p" <<<"$Entry" | sed 's/\\\\/\\/g'; }
Check "entry's name" test "$(Value DisplayName)" = "juliaset $Version"
Check "entry's version" test "$(Value DisplayVersion)" = "$Version"
Check "entry's publisher" test "$(Value Publisher)" = "The juliaset authors"
Check "entry's icon is the program's" test "$(Value DisplayIcon)" = "$Target"
Check "entry's uninstaller" test "$(Value UninstallString)" = "\\\"C:\\$Folder\\juliaset\\Uninstall.exe\\\""

# The shortcut leads to the installed program, both as its item list spells the path and
# as its link information does.
Check "Start-menu shortcut" test -f "$Shortcut"
mapfile -t Targets < <(python3 "$Source/tests/package/shortcut-target.py" "$Shortcut")
echo "shortcut's target: ${Targets[*]}"
Check "shortcut's item list leads to $Target" test "${Targets[0]:-}" = "$Target"
Check "shortcut's link information leads to $Target" test "${Targets[1]:-}" = "$Target"

# The program the shortcut starts, pressed and compared with the model on a private Xvfb.
CheckDrawUnderWine "the shortcut's target opens the window, and Draw paints the model's picture" \
  "${Targets[0]:-missing}"

wine "$InstallDir/Uninstall.exe" /S
Status=$?
# The uninstaller copies itself away and runs from there: wait for it to end.
Snapshot after
Check "the uninstaller exits with status 0 (was $Status)" test "$Status" -eq 0
Check "every installed file and folder removed" test ! -e "$InstallDir"
Check "the shortcut and its folder removed" test ! -e "$(dirname "$Shortcut")"
Check "the Add/Remove Programs entry removed" \
  bash -c "! grep -qi 'Uninstall\\\\\\\\juliaset\\]' '$WINEPREFIX/system.reg'"
LeftFiles=$(comm -13 "$Work/before.files" "$Work/after.files")
LeftKeys=$(comm -13 "$Work/before.keys" "$Work/after.keys" | grep -i 'juliaset' || true)
[[ -z $LeftFiles ]] || echo "left behind: $LeftFiles"
[[ -z $LeftKeys ]] || echo "left in the registry: $LeftKeys"
Check "nothing of it left in the prefix's files" test -z "$LeftFiles"
Check "nothing of it left in the registry" test -z "$LeftKeys"
Finish
