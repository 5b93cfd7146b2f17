# Sourced by the installer tests: tests/support/checks.sh, a fresh Wine prefix of the given
# kind, what it holds (files and registry keys) to compare with later, and the Add/Remove
# Programs entry of juliaset as the registry file has it; WaitFor, a condition with a deadline.
# Needs Source (the source tree) and Work (a scratch folder, emptied here).

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# FreshPrefix WINEARCH: a new prefix of that kind in $Work/prefix, with a home of its own: a
# copy of the clean one that the tests beside this one share (wine-run makes it once).
FreshPrefix() {
  rm -rf "$Work"
  mkdir -p "$Work/home"
  export WINEPREFIX=$Work/prefix WINEARCH=$1 WINEDEBUG=-all HOME=$Work/home
  # Wine takes file names in UTF-8 only in a UTF-8 locale, as wine-run runs it.
  export LC_ALL=C.UTF-8
  export JULIASET_WINE_CLEAN_DIR=${Work%/*}
  # No menu entries for the user's own desktop from the shortcuts the installer makes.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  "$Source/cmake/toolchains/wine-run" --prepare || exit 1
  Drive=$WINEPREFIX/drive_c
  Programs="$Drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
}

# DefaultMachineFolder BITS WINEARCH: where a setup of BITS installs for everyone by default in
# a prefix of WINEARCH, as Windows names it.
DefaultMachineFolder() {
  if [[ $1 == 32 && $2 == win64 ]]; then echo 'C:\Program Files (x86)\juliaset'
  else echo 'C:\Program Files\juliaset'; fi
}

# UnixPath WINDOWS_PATH: a C:\ path of the prefix as this machine reaches it.
UnixPath() { local P=$Drive/${1#C:\\}; echo "${P//\\//}"; }

# Snapshot NAME: the prefix's files and registry keys, once Wine is done with them.
Snapshot() {
  wineserver -w
  (cd "$Drive" && find . ! -path './users/*/Temp*' ! -path './windows/*' | sort) >"$Work/$1.files"
  grep -h '^\[' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | sed 's/\] [0-9]*$/]/' |
    sort >"$Work/$1.keys"
}

# CheckAsBefore NAME: nothing of juliaset is in the prefix that the snapshot NAME lacks.
CheckAsBefore() {
  local LeftFiles LeftKeys
  Snapshot now
  LeftFiles=$(comm -13 "$Work/$1.files" "$Work/now.files")
  LeftKeys=$(comm -13 "$Work/$1.keys" "$Work/now.keys" | grep -i 'juliaset' || true)
  [[ -z $LeftFiles ]] || echo "left behind: $LeftFiles"
  [[ -z $LeftKeys ]] || echo "left in the registry: $LeftKeys"
  Check "nothing of it left in the prefix's files" test -z "$LeftFiles"
  Check "nothing of it left in the registry" test -z "$LeftKeys"
  Check "the clean prefix the tests copy is as it was" "$Source/cmake/toolchains/wine-run" --check-clean
}

# InstallerBits INSTALLER: 64 or 32, the bitness of the program an installer installs, as its
# name says.
InstallerBits() {
  [[ $1 == *-win64-setup.exe ]] && echo 64 || echo 32
}

# Install INSTALLER [ARGUMENTS...]: runs it and waits for it; Status is its exit status.
Install() {
  wine "$@"
  Status=$?
  wineserver -w
}

# Entry VIEW: the values of the Add/Remove Programs entry in the registry view VIEW (64 or 32:
# a 64-bit prefix keeps the 32-bit view under Wow6432Node; a 32-bit prefix has only one view,
# named 32 here), or the current user's (user: HKCU, one view), as the registry file writes
# them, or nothing.
Entry() {
  local Key='Software\\\\' File=$WINEPREFIX/system.reg
  [[ $1 == 32 && $WINEARCH == win64 ]] && Key='Software\\\\Wow6432Node\\\\'
  [[ $1 == user ]] && File=$WINEPREFIX/user.reg
  Key="[${Key}Microsoft\\\\\\\\Windows\\\\\\\\CurrentVersion\\\\\\\\Uninstall\\\\\\\\juliaset]"
  awk -v key="$Key" 'index($0, key) == 1 { inside = 1; next } /^\[/ { inside = 0 } inside' "$File"
}

# EntryString VIEW NAME: a text value of the entry, unescaped.
EntryString() {
  Entry "$1" | sed -n "s/^\"$2\"=\"\(.*\)\"$/\1/p" | sed 's/\\\\/\\/g; s/\\"/"/g'
}

# EntryDword VIEW NAME: a DWORD value of the entry, in decimal; nothing if it is not a DWORD.
EntryDword() {
  local Hex
  Hex=$(Entry "$1" | sed -n "s/^\"$2\"=dword:\([0-9a-f]*\)$/\1/p")
  [[ -n $Hex ]] && echo $((16#$Hex))
}

# RunRegistered VIEW NAME [start]: runs the entry's UninstallString or QuietUninstallString
# (NAME) as a script would, a line of a batch file that cmd /c runs, or with start /wait in
# front; Status is the status it returns (and the function's, for a run in the background).
# No wineserver -w: what it leaves is judged as it returns.
RunRegistered() {
  local Command Batch=$Work/registered.bat Prefix=
  Command=$(EntryString "$1" "$2")
  [[ ${3:-} == start ]] && Prefix='start "" /wait '
  printf '@echo off\r\n%s%s\r\nexit /b %%errorlevel%%\r\n' "$Prefix" "$Command" >"$Batch"
  echo "running $2 as a script would: $Prefix$Command"
  timeout 120 wine cmd /c "Z:${Batch//\//\\}"
  Status=$?
  return $Status
}

# EntryGone VIEW: the registry has no Add/Remove Programs entry of juliaset in that view (as
# Entry names them), as Windows answers now (the registry file is written later).
EntryGone() {
  local Root=HKLM View=$1
  [[ $1 == user ]] && Root=HKCU View=32
  ! wine reg query "$Root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\juliaset" \
    "/reg:$View" >/dev/null 2>&1
}

# The setup's window and its pages, on a test's Xvfb: SetupWindow finds it (in Window), Click X Y
# clicks within it (its pages are 579 x 361) and waits for the next page; Next is where the
# Next button is.
SetupWindow() { Window=$(xdotool search --name '^juliaset Setup$' 2>/dev/null | head -n 1); [[ -n $Window ]]; }
Click() {
  local Left Top
  eval "$(xdotool getwindowgeometry --shell "$Window")"
  Left=$X Top=$Y
  xdotool mousemove $((Left + $1)) $((Top + $2)) click 1
  # The next page comes up.
  sleep 1.5
}
# shellcheck disable=SC2034
Next=(421 338)

# WaitFor DESCRIPTION SECONDS COMMAND...: until the command succeeds; else a screenshot of
# what the screen (a test's Xvfb) last showed, and the check fails.
WaitFor() {
  local What=$1 Seconds=$2 Deadline
  shift 2
  Deadline=$((SECONDS + Seconds))
  until "$@"; do
    if ((SECONDS >= Deadline)); then
      xwd -root -silent >"$Work/screen.xwd" 2>/dev/null
      echo "after $Seconds s, not yet: $What (the screen as it was: $Work/screen.xwd)"
      Check "$What" false
      return 1
    fi
    sleep 0.2
  done
  Check "$What" true
}
