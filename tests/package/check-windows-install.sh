#!/bin/bash
# Installs a Windows installer the way a user's silent install does, under Wine in a fresh
# prefix of its own: the setup exe and its uninstaller carry the version, the installer is
# DPI-aware, the files land in Program Files\juliaset, the Add/Remove Programs entry (in the
# program's registry view, with its size, place and URL) and the Start-menu shortcut are
# there, the shortcut's target starts the program and its Draw paints the model's picture (the
# end-to-end test); then the entry's silent uninstaller, run as a script runs it, has removed
# the program, its shortcut and its entry when it returns, and leaves the prefix as it was.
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
VersionReader=$Source/tests/win32/read-version.py

# shellcheck source=draw-under-wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/draw-under-wine.sh"
# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
Finish() {
  Summary
  exit
}

# CheckVersionResource EXE WHAT: the version File Properties shows, the project's.
CheckVersionResource() {
  local Read
  Read=$("$VersionReader" "$1" 2>&1)
  echo "$2's version resource:" $Read
  Has() { grep -qxF -- "$1" <<<"$Read"; }
  Check "$2's fixed version $Version.0" Has "FixedFileVersion=$Version.0"
  Check "$2's product version $Version" Has "ProductVersion=$Version"
  Check "$2's product name juliaset" Has "ProductName=juliaset"
  Check "$2's company The juliaset authors" Has "CompanyName=The juliaset authors"
  Check "$2's copyright the licence's" Has "LegalCopyright=$(grep -m1 '^Copyright ' "$Source/LICENSE")"
}

# CheckDpiAware EXE: its manifest says it draws at the screen's DPI, so Windows does not
# stretch it.
CheckDpiAware() {
  wrestool -x --raw --type=24 --name=1 "$1" >"$Work/setup-manifest.xml" 2>/dev/null
  Check "the installer's manifest declares it DPI-aware" test "$(xmllint --xpath \
    "string(//*[local-name()='dpiAware'])" "$Work/setup-manifest.xml" 2>/dev/null)" = true
}

FreshPrefix "$Arch"
Bits=$(InstallerBits "$Installer")
Target="C:\\$Folder\\juliaset\\juliaset.exe"
InstallDir=$Drive/$Folder/juliaset
Shortcut="$Programs/juliaset/juliaset.lnk"
Snapshot before

# The setup exe as File Properties shows it, and its manifest.
CheckVersionResource "$Installer" setup
CheckDpiAware "$Installer"

Install "$Installer" /S
Check "the installer exits with status 0 (was $Status)" test "$Status" -eq 0
Check "juliaset.exe in $Folder\\juliaset" test -f "$InstallDir/juliaset.exe"
Check "LICENSE beside it, the project's own" cmp -s "$InstallDir/LICENSE" "$Source/LICENSE"
Check "the uninstaller beside it" test -f "$InstallDir/Uninstall.exe"
CheckVersionResource "$InstallDir/Uninstall.exe" uninstaller

echo "Add/Remove Programs entry:"
Entry "$Bits"
Value() { EntryString "$Bits" "$1"; }
Check "entry's name" test "$(Value DisplayName)" = "juliaset $Version"
Check "entry's version" test "$(Value DisplayVersion)" = "$Version"
Check "entry's publisher" test "$(Value Publisher)" = "The juliaset authors"
Check "entry's icon is the program's" test "$(Value DisplayIcon)" = "$Target"
# Run in place, so that whoever runs them waits for them.
Check "entry's uninstaller" test "$(Value UninstallString)" = \
  "\"C:\\$Folder\\juliaset\\Uninstall.exe\" _?=C:\\$Folder\\juliaset"
Check "entry's silent uninstaller" test "$(Value QuietUninstallString)" = \
  "\"C:\\$Folder\\juliaset\\Uninstall.exe\" /S _?=C:\\$Folder\\juliaset"
Check "entry's install location" test "$(Value InstallLocation)" = "C:\\$Folder\\juliaset"
Check "entry's URL" test -n "$(Value URLInfoAbout)"
Check "entry's NoModify is the DWORD 1" test "$(EntryDword "$Bits" NoModify)" = 1
Check "entry's NoRepair is the DWORD 1" test "$(EntryDword "$Bits" NoRepair)" = 1
# The folder's size in KiB, give or take the rounding.
Kib=$(du -k --apparent-size -s "$InstallDir" | cut -f1)
Size=$(EntryDword "$Bits" EstimatedSize)
Check "entry's EstimatedSize is a DWORD near the folder's $Kib KiB (is ${Size:-none})" \
  test "${Size:-0}" -ge $((Kib - 8)) -a "${Size:-0}" -le $((Kib + 8))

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

RunRegistered "$Bits" QuietUninstallString
Check "the uninstaller exits with status 0 (was $Status)" test "$Status" -eq 0
# As it returns: a script that checks finds it done.
Check "when it returns: juliaset.exe and LICENSE removed" \
  test ! -e "$InstallDir/juliaset.exe" -a ! -e "$InstallDir/LICENSE"
Check "when it returns: the shortcut and its folder removed" test ! -e "$(dirname "$Shortcut")"
Check "when it returns: the Add/Remove Programs entry removed" EntryGone "$Bits"
# Uninstall.exe, which Windows keeps while it runs, goes as soon as it has ended.
WaitFor "every installed file and folder removed" 10 test ! -e "$InstallDir"
wineserver -w
Check "the Add/Remove Programs entry removed" test -z "$(Entry "$Bits")"
CheckAsBefore before
Finish
