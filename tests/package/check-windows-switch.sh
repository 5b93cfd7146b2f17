#!/bin/bash
# The 32-bit and the 64-bit installer on one 64-bit Windows (a fresh Wine prefix): installing
# SECOND where FIRST is installed replaces it (silently: a silent install answers yes), so
# that one Add/Remove Programs entry and one Start-menu folder remain, SECOND's; a folder
# the user chose for FIRST is kept, its default one is not. The uninstaller then leaves the
# prefix as it was.
# Usage: check-windows-switch.sh FIRST_INSTALLER SECOND_INSTALLER WORK_DIR SOURCE_DIR
set -uo pipefail

First=$1
Second=$2
Work=$3
Source=$4

# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

ExeBits() { case $(file -b "$1") in PE32+*) echo 64 ;; PE32*) echo 32 ;; esac; }
FirstBits=$(InstallerBits "$First")
SecondBits=$(InstallerBits "$Second")

FreshPrefix win64
Snapshot before

# Round WHAT EXPECTED_FOLDER [FIRST'S ARGUMENTS...]
Round() {
  local What=$1 Expected=$2 FirstFolder Targets
  shift 2
  Install "$First" /S "$@"
  Check "$What: $FirstBits-bit installed (status $Status)" test "$Status" -eq 0
  FirstFolder=$(EntryString "$FirstBits" InstallLocation)
  Install "$Second" /S
  Check "$What: $SecondBits-bit installer exits with status 0 (was $Status)" test "$Status" -eq 0
  Check "$What: the $FirstBits-bit entry is gone" test -z "$(Entry "$FirstBits")"
  Check "$What: the $SecondBits-bit entry names $Expected" \
    test "$(EntryString "$SecondBits" InstallLocation)" = "$Expected"
  Check "$What: the $SecondBits-bit program is in $Expected" \
    test "$(ExeBits "$(UnixPath "$Expected")/juliaset.exe")" = "$SecondBits"
  if [[ $FirstFolder != "$Expected" ]]; then
    Check "$What: the $FirstBits-bit folder $FirstFolder is gone" test ! -e "$(UnixPath "$FirstFolder")"
  fi
  mapfile -t Targets < <(python3 "$Source/tests/package/shortcut-target.py" "$Programs/juliaset/juliaset.lnk")
  Check "$What: the one shortcut leads to the $SecondBits-bit program (is ${Targets[0]:-none})" \
    test "${Targets[0]:-}" = "$Expected\\juliaset.exe"
  Install "$(UnixPath "$Expected")/Uninstall.exe" /S
  Check "$What: the uninstaller exits with status 0 (was $Status)" test "$Status" -eq 0
  CheckAsBefore before
}

Round "default folders" "$(DefaultMachineFolder "$SecondBits" win64)"
Round "a folder of the user's" 'C:\Apps\juliaset' '/D=C:\Apps\juliaset'
Summary
