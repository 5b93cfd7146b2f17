#!/bin/bash
# The setup and the uninstaller while juliaset runs from the folder they change, under Wine in
# a fresh prefix on a private Xvfb, installed as in C:\Tools\Fractal apps\juliaset (the install
# makes C:\Tools, which the entry keeps to remove again):
#   - silent, the program answering: it is closed as by its close box, and the upgrade and
#     the uninstall go through (status 0);
#   - silent, the program not answering (stopped): the setup, and the entry's silent
#     uninstaller run as a script runs it, give status 3, and nothing of the installation
#     changed, files and entry alike;
#   - with its pages, the program running: before the first page "juliaset is running" with
#     Retry and Cancel; Cancel ends the setup with status 3 and nothing changed; Retry, once
#     the user has closed the program, goes on to the pages.
# The screens the user sees are kept in WORK_DIR (xwd).
# Usage: check-windows-running.sh INSTALLER WINEARCH WORK_DIR SOURCE_DIR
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
StartXvfb 1024x768 || exit 1
ProgramPid=
Stop() {
  [[ -z $ProgramPid ]] || kill -CONT "$ProgramPid" 2>/dev/null
  WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
  StopXvfb
}
trap Stop EXIT
Folder='C:\Tools\Fractal apps\juliaset'
Place="$Drive/Tools/Fractal apps/juliaset"

Screenshot() { xwd -root -silent >"$Work/$1.xwd" 2>/dev/null; }
ProgramWindow() { xdotool search --name '^Form1$' >/dev/null 2>&1; }
ProgramGone() { ! kill -0 "$ProgramPid" 2>/dev/null; }
# The box that says the program runs: a window of its own, titled as the setup.
RunningBox() { [[ $(xdotool search --onlyvisible --name '^juliaset Setup$' 2>/dev/null | wc -l) -ge 1 ]]; }
# The welcome page: the setup's window, as large as its pages (579 x 361), the box gone.
WelcomePage() {
  local Id
  for Id in $(xdotool search --onlyvisible --name '^juliaset Setup$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$Id")"
    ((WIDTH >= 500)) && return 0
  done
  return 1
}
# Run PROGRAM ARGUMENTS...: the setup or uninstaller, its status in Status; no wineserver -w,
# which would wait for the program too.
Run() {
  timeout 120 wine "$@" >>"$Work/setup.log" 2>&1
  Status=$?
}
# OurProgram: the process of the program in this prefix (wine starts it through start.exe;
# the program's command line is then its Windows path alone).
OurProgram() {
  local Pid
  for Pid in $(pgrep -f '^C:\\Tools\\Fractal apps\\juliaset\\juliaset\.exe$'); do
    if tr '\0' '\n' <"/proc/$Pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      ProgramPid=$Pid
      return 0
    fi
  done
  return 1
}
StartProgram() {  # as the Start-menu shortcut starts it
  wine "$Folder\\juliaset.exe" >>"$Work/program.log" 2>&1 &
  ProgramPid=
  WaitFor "$1: juliaset runs from $Folder" 30 ProgramWindow &&
    WaitFor "$1: its process is found" 10 OurProgram
}
# Fingerprint: the installed files, their contents, and the entry, to compare.
Fingerprint() {
  (cd "$Drive/Tools" 2>/dev/null && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
  Entry "$Bits"
}
Mark() { echo "changed by the test" >>"$Place/LICENSE"; }
# CheckUnchanged STEP: the files and the entry as Fingerprint last saw them.
CheckUnchanged() {
  Check "$1: the installation is as it was (files and entry)" \
    test "$(Fingerprint)" = "$Before"
}

# /D= last and unquoted, blanks and all: one word each, as wine quotes none of them.
# shellcheck disable=SC2086
Install "$Installer" /S /D=$Folder
Check "installed into $Folder (status $Status)" test "$Status" -eq 0
Check "the entry keeps C:\\Tools to remove" test "$(EntryString "$Bits" CreatedFolder)" = 'C:\Tools'

# Silent, the program answering: closed, then upgraded in place.
StartProgram "silent upgrade"
Mark
Run "$Installer" /S
Check "silent upgrade with juliaset running: status 0 (was $Status)" test "$Status" -eq 0
WaitFor "silent upgrade: the setup closed the program" 10 ProgramGone
Check "silent upgrade: the files are replaced" cmp -s "$Place/LICENSE" "$Source/LICENSE"
Check "silent upgrade: the entry still keeps C:\\Tools (was '$(EntryString "$Bits" CreatedFolder)')" \
  test "$(EntryString "$Bits" CreatedFolder)" = 'C:\Tools'
wineserver -w

# With its pages, the program running and answering: asked to close it; Cancel changes
# nothing.
StartProgram "pages"
Mark
Before=$(Fingerprint)
# Setup RUN: the setup with its pages, until it says juliaset is running.
Setup() {
  wine "$Installer" >>"$Work/setup.log" 2>&1 &
  SetupPid=$!
  WaitFor "$1: the setup says juliaset is running, before its first page" 30 RunningBox
}
if Setup "cancel"; then
  sleep 1
  Screenshot "setup-says-running"
  xdotool key Escape
  WaitFor "Cancel ends the setup" 30 bash -c "! kill -0 $SetupPid 2>/dev/null"
  wait "$SetupPid"
  Status=$?
  Check "Cancel: status 3 (was $Status)" test "$Status" -eq 3
  CheckUnchanged "Cancel"
fi
# Retry once the user has closed it: the setup goes on to its pages.
if Setup "retry"; then
  # The program ends (here by a signal: the box keeps the keyboard), then Retry.
  kill "$ProgramPid"
  WaitFor "juliaset has ended" 20 ProgramGone
  xdotool key Return
  WaitFor "Retry: the setup goes on to its first page" 30 WelcomePage
  Screenshot "setup-after-retry"
  WINEPREFIX=$WINEPREFIX wineserver -k
fi
wineserver -w

# Silent, the program not answering: the setup waits, then leaves everything as it was.
StartProgram "hung program"
kill -STOP "$ProgramPid"
Mark
Before=$(Fingerprint)
Run "$Installer" /S
Check "silent upgrade with juliaset not answering: status 3 (was $Status)" test "$Status" -eq 3
CheckUnchanged "silent upgrade refused"
# The entry's silent uninstaller, as a script runs it (it waits): status 3, nothing removed.
RunRegistered "$Bits" QuietUninstallString
Check "the entry's silent uninstaller with juliaset not answering: status 3 (was $Status)" \
  test "$Status" -eq 3
CheckUnchanged "silent uninstall refused"
kill -CONT "$ProgramPid"
kill "$ProgramPid"
WaitFor "the program not answering has been ended" 20 ProgramGone

wineserver -w

# Silent uninstall with the program answering: closed, then all removed.
StartProgram "silent uninstall"
Run "$Place/Uninstall.exe" /S
Check "silent uninstall with juliaset running: status 0 (was $Status)" test "$Status" -eq 0
WaitFor "silent uninstall: the program was closed" 20 ProgramGone
WaitFor "silent uninstall: C:\\Tools is gone" 20 test ! -e "$Drive/Tools"
wineserver -w
Check "silent uninstall: the entry is gone" test -z "$(Entry "$Bits")"
Summary
