#!/bin/bash
# Installs one installer three times into one fresh Wine prefix, as a user who moves the
# program and later reinstalls it: silently into the default folder, then with /D= into
# another one (the first copy goes), then with the defaults again (it stays where it is);
# each time one Add/Remove Programs entry, naming that folder, and one Start-menu folder
# leading there. The uninstaller then leaves the prefix as it was.
# Usage: check-windows-reinstall.sh INSTALLER WINEARCH FOLDER WORK_DIR SOURCE_DIR
#   FOLDER  the default folder: "Program Files", or "Program Files (x86)" for the 32-bit
#           installer in a 64-bit prefix
set -uo pipefail

Installer=$1
Arch=$2
Folder=$3
Work=$4
Source=$5

# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

Bits=$(InstallerBits "$Installer")
FreshPrefix "$Arch"
Snapshot before
Default="C:\\$Folder\\juliaset"
Custom='C:\Apps\juliaset'

# CheckInstalledIn WINDOWS_FOLDER STEP: the program there, the entry and the shortcut too.
CheckInstalledIn() {
  local Place
  Place=$(UnixPath "$1")
  Check "$2: the installer exits with status 0 (was $Status)" test "$Status" -eq 0
  Check "$2: juliaset.exe in $1" test -f "$Place/juliaset.exe"
  Check "$2: the entry names $1" test "$(EntryString "$Bits" InstallLocation)" = "$1"
  Check "$2: the entry's uninstaller is there" \
    test "$(EntryString "$Bits" UninstallString)" = "\"$1\\Uninstall.exe\" _?=$1"
  mapfile -t Targets < <(python3 "$Source/tests/package/shortcut-target.py" "$Programs/juliaset/juliaset.lnk")
  Check "$2: the shortcut leads there (is ${Targets[0]:-none})" \
    test "${Targets[0]:-}" = "$1\\juliaset.exe"
}

Install "$Installer" /S
CheckInstalledIn "$Default" "first install"

# /D= comes last and unquoted, blanks and all.
Install "$Installer" /S "/D=$Custom"
CheckInstalledIn "$Custom" "reinstall with /D="
Check "reinstall with /D=: the first copy is gone" test ! -e "$Drive/$Folder/juliaset"

Install "$Installer" /S
CheckInstalledIn "$Custom" "reinstall with the defaults"
Check "reinstall with the defaults: nothing in the default folder" test ! -e "$Drive/$Folder/juliaset"

Install "$Drive/Apps/juliaset/Uninstall.exe" /S
Check "the uninstaller exits with status 0 (was $Status)" test "$Status" -eq 0
CheckAsBefore before
Summary
