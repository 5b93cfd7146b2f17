#!/bin/bash
# The installer as a user clicks through it, under Wine in a fresh prefix on a private Xvfb:
# Next, I Agree, Next for everyone (the choice the page offers first), a folder of their own,
# a Start-menu folder of their own ("Fractals\Julia"), Install, then Finish with "Run
# juliaset" ticked, which starts the program through explorer, so not as a child of the
# elevated setup. Wine has no elevation: only that it starts, and
# that its parent is not the setup, can be seen here. The shortcuts
# are in that Start-menu folder. The entry's uninstaller, run as Settings or a script runs it
# (start /wait), shows its page: Cancel returns status 1 and changes nothing; Uninstall has
# removed the program, the shortcuts and the entry when it returns, and the folders go with
# it: the prefix is as it was.
# Usage: check-windows-pages.sh INSTALLER WINEARCH WORK_DIR SOURCE_DIR
set -uo pipefail

Installer=$1
Arch=$2
Work=$3
Source=$4

# shellcheck source=../support/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

Bits=$(InstallerBits "$Installer")
FreshPrefix "$Arch"
Snapshot before
StartXvfb 1024x768 || exit 1
Stop() {
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
  StopXvfb
}
trap Stop EXIT
Folder='C:\Apps\Julia Fractal'
Place="$Drive/Apps/Julia Fractal"
Menu="$Programs/Fractals/Julia"

ProgramWindow() { xdotool search --name '^Form1$' >/dev/null 2>&1; }
# ParentOf NAME: the Windows process id of the process of that exe name, and of its parent.
ParentOf() {
  WINEPREFIX=$WINEPREFIX wine wmic process get name,parentprocessid,processid 2>/dev/null |
    iconv -f UTF-16 -t UTF-8 | tr -d '\r' |
    awk -v Name="$1" 'tolower($1) == tolower(Name) { print $3, $2; exit }'
}
# TypeInto X Y TEXT: the field there, its text replaced.
TypeInto() {
  Click "$1" "$2"
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
}
wine "$Installer" >"$Work/setup.log" 2>&1 &
WaitFor "the setup window opens" 30 SetupWindow || exit 1
sleep 1
Click "${Next[@]}"                      # welcome: Next
Click "${Next[@]}"                      # licence: I Agree
Click "${Next[@]}"                      # for anyone using this computer (chosen): Next
TypeInto 228 220 "$Folder"              # the folder
Click "${Next[@]}"
TypeInto 288 124 'Fractals\Julia'       # the Start-menu folder
Click "${Next[@]}"                      # Install
WaitFor "the files are installed in $Folder" 60 test -f "$Place/Uninstall.exe" || exit 1
WaitFor "the shortcuts are in the Start menu's Fractals\\Julia" 30 \
  test -f "$Menu/juliaset.lnk" -a -f "$Menu/Uninstall.lnk"
sleep 1
read -r SetupId _ < <(ParentOf "$(basename "$Installer")")
Click "${Next[@]}"                      # finish: Run juliaset is ticked; Finish
WaitFor "Finish with Run juliaset ticked starts the program" 30 ProgramWindow
read -r _ ProgramParent < <(ParentOf juliaset.exe)
Check "the program is not started by the setup (process $SetupId) but through explorer (parent ${ProgramParent:-unknown})" \
  test -n "$SetupId" -a -n "$ProgramParent" -a "$ProgramParent" != "$SetupId"
# The program and the setup closed, as the user would.
WINEPREFIX=$WINEPREFIX wineserver -k
wineserver -w
Check "the entry names $Folder" test "$(EntryString "$Bits" InstallLocation)" = "$Folder"
Check "the entry keeps the Start-menu folder" test "$(EntryString "$Bits" StartMenu)" = 'Fractals\Julia'

UninstallPage() { Window=$(xdotool search --onlyvisible --name '^juliaset Uninstall *$' 2>/dev/null | head -n 1); [[ -n $Window ]]; }
Fingerprint() {
  (cd "$Drive" && find ./Apps "./ProgramData/Microsoft/Windows/Start Menu/Programs/Fractals" -print0 |
    sort -z | xargs -0 -r ls -ld --time-style=+)
  Entry "$Bits"
}
Before=$(Fingerprint)
RunRegistered "$Bits" UninstallString start >>"$Work/setup.log" 2>&1 &
Uninstaller=$!
if WaitFor "the entry's uninstaller shows its page" 30 UninstallPage; then
  sleep 1
  xwd -root -silent >"$Work/uninstaller-page.xwd" 2>/dev/null
  xdotool key Escape
  WaitFor "Cancel ends it" 30 bash -c "! kill -0 $Uninstaller 2>/dev/null"
fi
wait "$Uninstaller"
Status=$?
wineserver -w
Check "the entry's uninstaller, cancelled: status 1 (was $Status)" test "$Status" -eq 1
Check "the entry's uninstaller, cancelled: nothing changed" test "$(Fingerprint)" = "$Before"

RunRegistered "$Bits" UninstallString start >>"$Work/setup.log" 2>&1 &
Uninstaller=$!
if WaitFor "the entry's uninstaller shows its page again" 30 UninstallPage; then
  sleep 1
  Click "${Next[@]}"                    # Uninstall
  WaitFor "it has removed the program" 30 test ! -e "$Place/juliaset.exe"
  sleep 1
  Click "${Next[@]}"                    # Close
  WaitFor "Close ends it" 30 bash -c "! kill -0 $Uninstaller 2>/dev/null"
fi
wait "$Uninstaller"
Status=$?
Check "the entry's uninstaller exits with status 0 (was $Status)" test "$Status" -eq 0
Check "when it returns: the shortcuts removed" test ! -e "$Menu"
Check "when it returns: the entry removed" EntryGone "$Bits"
WaitFor "the folders the install made removed" 10 test ! -e "$Drive/Apps"
wineserver -w
Check "the Start-menu folder and its parent Fractals removed" test ! -e "$Programs/Fractals"
CheckAsBefore before
Summary
