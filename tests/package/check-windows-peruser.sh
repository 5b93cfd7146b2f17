#!/bin/bash
# The setup for the current user alone and for everyone, in one fresh Wine prefix:
#   - /S /CurrentUser installs into %LOCALAPPDATA%\Programs\juliaset, the entry under HKCU
#     (none under HKLM), the shortcut in that user's Start menu; the shortcut's target opens
#     the window and Draw paints the model's picture;
#   - /S again upgrades that copy in place, and keeps it the user's; over a newer version of
#     it, status 4 and nothing changed;
#   - /S /AllUsers over it installs for everyone and removes the user's copy: one entry;
#   - /S again upgrades that one in place, for everyone;
#   - /S /CurrentUser over it is refused: status 2, nothing changed;
#   - "Install just for me" on the setup's page (on a private Xvfb) installs the user's copy;
#     with it running, the silent setup closes it and upgrades it;
#   - each kind's QuietUninstallString, run as a script runs it, has removed its copy when it
#     returns; the prefix is then as it was.
# Usage: check-windows-peruser.sh INSTALLER WINEARCH VERSION WORK_DIR SOURCE_DIR E2E_TEST
set -uo pipefail

Installer=$1
Arch=$2
Version=$3
Work=$4
Source=$5
E2E=$6
WineRun=$Source/cmake/toolchains/wine-run

# shellcheck source=../support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
# shellcheck source=draw-under-wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/draw-under-wine.sh"
# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

Bits=$(InstallerBits "$Installer")
FreshPrefix "$Arch"
Snapshot before
# The prefix's one user, and where a copy of their own goes.
UserName=$(basename "$(find "$Drive/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)")
UserFolder="C:\\users\\$UserName\\AppData\\Local\\Programs\\juliaset"
UserPlace=$(UnixPath "$UserFolder")
UserMenu="$Drive/users/$UserName/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/juliaset"
MachineFolder=$(DefaultMachineFolder "$Bits" "$Arch")
MachinePlace=$(UnixPath "$MachineFolder")

Fingerprint() {
  (cd "$Drive" && find "./${UserPlace#"$Drive"/}" "./${MachinePlace#"$Drive"/}" -type f -print0 2>/dev/null |
    sort -z | xargs -0 -r sha256sum)
  Entry user
  Entry "$Bits"
}
# CheckKind STEP user|machine: one copy, of that kind, in its folder, with its one entry and
# shortcut.
CheckKind() {
  local Place=$UserPlace Folder=$UserFolder Menu=$UserMenu Other=$MachinePlace View=user Targets
  [[ $2 == machine ]] && Place=$MachinePlace Folder=$MachineFolder Menu=$Programs/juliaset \
    Other=$UserPlace View=$Bits
  Check "$1: juliaset.exe in $Folder" test -f "$Place/juliaset.exe"
  Check "$1: LICENSE beside it, the project's own" cmp -s "$Place/LICENSE" "$Source/LICENSE"
  Check "$1: the entry names $Folder" test "$(EntryString "$View" InstallLocation)" = "$Folder"
  Check "$1: the entry's version $Version" test "$(EntryString "$View" DisplayVersion)" = "$Version"
  Check "$1: the entry's silent uninstaller waits" \
    test "$(EntryString "$View" QuietUninstallString)" = "\"$Folder\\Uninstall.exe\" /S _?=$Folder"
  if [[ $2 == user ]]; then
    Check "$1: no entry for everyone" test -z "$(Entry "$Bits")"
    Check "$1: no shortcut for everyone" test ! -e "$Programs/juliaset"
  else
    Check "$1: no entry for the user alone" test -z "$(Entry user)"
    Check "$1: no shortcut for the user alone" test ! -e "$UserMenu"
  fi
  Check "$1: no copy of the other kind" test ! -e "$Other"
  mapfile -t Targets < <(python3 "$Source/tests/package/shortcut-target.py" "$Menu/juliaset.lnk")
  Check "$1: the Start-menu shortcut leads to $Folder\\juliaset.exe (is ${Targets[0]:-none})" \
    test "${Targets[0]:-}" = "$Folder\\juliaset.exe"
}
Mark() { echo "changed by the test" >>"$1/LICENSE"; }

Install "$Installer" /S /CurrentUser
Check "for the current user: status 0 (was $Status)" test "$Status" -eq 0
CheckKind "for the current user" user
mapfile -t Targets < <(python3 "$Source/tests/package/shortcut-target.py" "$UserMenu/juliaset.lnk")
CheckDrawUnderWine "for the current user: the shortcut's target opens the window, and Draw paints the model's picture" \
  "${Targets[0]:-missing}"

Mark "$UserPlace"
Install "$Installer" /S
Check "upgrade of the user's copy: status 0 (was $Status)" test "$Status" -eq 0
CheckKind "upgrade of the user's copy" user

wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\juliaset' \
  /v DisplayVersion /d 1.0.1 /f >/dev/null 2>&1
wineserver -w
Before=$(Fingerprint)
Install "$Installer" /S
Check "over the user's newer copy: status 4 (was $Status)" test "$Status" -eq 4
Check "over the user's newer copy: nothing changed" test "$(Fingerprint)" = "$Before"
Install "$Installer" /S /AllUsers
Check "over the user's newer copy, for everyone: status 4 (was $Status)" test "$Status" -eq 4
Check "over the user's newer copy, for everyone: nothing changed" test "$(Fingerprint)" = "$Before"
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\juliaset' \
  /v DisplayVersion /d "$Version" /f >/dev/null 2>&1
wineserver -w

Install "$Installer" /S /AllUsers
Check "for everyone over the user's copy: status 0 (was $Status)" test "$Status" -eq 0
CheckKind "for everyone over the user's copy" machine

Mark "$MachinePlace"
Install "$Installer" /S
Check "upgrade of the copy for everyone: status 0 (was $Status)" test "$Status" -eq 0
CheckKind "upgrade of the copy for everyone" machine

Mark "$MachinePlace"
Before=$(Fingerprint)
Install "$Installer" /S /CurrentUser
Check "for the current user over a copy for everyone: refused, status 2 (was $Status)" test "$Status" -eq 2
Check "for the current user over a copy for everyone: nothing changed" test "$(Fingerprint)" = "$Before"

RunRegistered "$Bits" QuietUninstallString
Check "the uninstaller of the copy for everyone: status 0 (was $Status)" test "$Status" -eq 0
Check "when it returns: that copy's program removed" test ! -e "$MachinePlace/juliaset.exe"
Check "when it returns: its entry removed" EntryGone "$Bits"
WaitFor "its folder removed" 10 test ! -e "$MachinePlace"

# Through the pages: "Install just for me" on the page after the licence. (Wine's session
# ends first: the windows of the one it starts next go to this Xvfb.)
wineserver -w
StartXvfb 1024x768 || exit 1
trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null; StopXvfb' EXIT
wine "$Installer" >"$Work/setup.log" 2>&1 &
if WaitFor "the setup window opens" 30 SetupWindow; then
  sleep 1
  Click "${Next[@]}"                    # welcome: Next
  Click "${Next[@]}"                    # licence: I Agree
  Click 107 194                         # Install just for me
  xwd -root -silent >"$Work/setup-for-whom.xwd" 2>/dev/null
  Click "${Next[@]}"
  xwd -root -silent >"$Work/setup-folder.xwd" 2>/dev/null
  Click "${Next[@]}"                    # the folder offered
  Click "${Next[@]}"                    # the Start-menu folder offered: Install
  WaitFor "just for me, through the pages: installed in $UserFolder" 60 test -f "$UserPlace/Uninstall.exe"
  sleep 1
fi
WINEPREFIX=$WINEPREFIX wineserver -k
wineserver -w
CheckKind "just for me, through the pages" user

# The user's copy running: the silent setup closes it, as a click on its close box does, and
# upgrades it.
ProgramWindow() { xdotool search --name '^Form1$' >/dev/null 2>&1; }
wine "$UserFolder\\juliaset.exe" >>"$Work/program.log" 2>&1 &
if WaitFor "the user's copy runs" 30 ProgramWindow; then
  Mark "$UserPlace"
  timeout 120 wine "$Installer" /S >>"$Work/setup.log" 2>&1
  Status=$?
  Check "upgrade of the user's copy while it runs: status 0 (was $Status)" test "$Status" -eq 0
  Check "upgrade of the user's copy while it runs: the program was closed" bash -c '! xdotool search --name "^Form1$" >/dev/null 2>&1'
  Check "upgrade of the user's copy while it runs: the files are replaced" cmp -s "$UserPlace/LICENSE" "$Source/LICENSE"
fi
wineserver -w

RunRegistered user QuietUninstallString
Check "the uninstaller of the user's copy: status 0 (was $Status)" test "$Status" -eq 0
Check "when it returns: the user's program removed" test ! -e "$UserPlace/juliaset.exe"
Check "when it returns: the user's shortcut removed" test ! -e "$UserMenu"
Check "when it returns: the user's entry removed" EntryGone user
WaitFor "the user's folder removed" 10 test ! -e "$UserPlace"
wineserver -w
CheckAsBefore before
Summary
