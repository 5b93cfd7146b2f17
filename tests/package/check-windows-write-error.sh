#!/bin/bash
# The setup where a file cannot be written, under Wine in a fresh prefix: an upgrade in place
# while another program holds one of the installed files open (as Windows lets no one write
# it), and a move with /D= into a folder where a file cannot be made. Each time the silent
# setup gives status 2 and the installation there was is as it was, files and entry; once
# nothing is in the way the upgrade goes through, and the uninstaller leaves the prefix as it
# was.
# Usage: check-windows-write-error.sh INSTALLER WINEARCH WORK_DIR SOURCE_DIR
set -uo pipefail

Installer=$1
Arch=$2
Work=$3
Source=$4

# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

Bits=$(InstallerBits "$Installer")
FreshPrefix "$Arch"
Snapshot before
Folder=$(DefaultMachineFolder "$Bits" "$Arch")
Place=$(UnixPath "$Folder")
Compiler=x86_64-w64-mingw32-g++
[[ $Arch == win32 ]] && Compiler=i686-w64-mingw32-g++
"$Compiler" -municode -O2 -Wall -Wextra -static -o "$Work/hold-file.exe" "$Source/tests/package/hold-file.cpp" || exit 1

Fingerprint() {
  (cd "$Drive" && find "./${Place#"$Drive"/}" ./Blocked -print0 2>/dev/null | sort -z |
    xargs -0 -r sha256sum 2>&1)
  Entry "$Bits"
}
Marker=$Work/held
# Held FILE: another program holds that file of the installation open, until Released.
Held() {
  rm -f "$Marker"
  wine "$Work/hold-file.exe" "$Folder\\$1" "Z:${Marker//\//\\}" >>"$Work/hold.log" 2>&1 &
  WaitFor "$1 is held open" 20 test -f "$Marker"
}
Released() { rm -f "$Marker"; wineserver -w; }

Install "$Installer" /S
Check "installed (status $Status)" test "$Status" -eq 0
# Each file of it unlike the setup's, so that one replaced and not put back would show.
for File in juliaset.exe LICENSE Uninstall.exe; do echo "changed by the test" >>"$Place/$File"; done
Before=$(Fingerprint)

# Two files in turn, so that at least one is not the first the setup writes.
for File in LICENSE Uninstall.exe; do
  if Held "$File"; then
    # No wineserver -w: the program holding the file runs on.
    timeout 120 wine "$Installer" /S >>"$Work/setup.log" 2>&1
    Status=$?
    Check "upgrade with $File held: status 2 (was $Status)" test "$Status" -eq 2
    Check "upgrade with $File held: the installation is as it was" test "$(Fingerprint)" = "$Before"
  fi
  Released
done

# A file in the way of one to be written: a folder of that name.
mkdir -p "$Drive/Blocked/juliaset/LICENSE"
Before=$(Fingerprint)
Install "$Installer" /S '/D=C:\Blocked\juliaset'
Check "moved into a folder where a file cannot be written: status 2 (was $Status)" test "$Status" -eq 2
Check "moved into a folder where a file cannot be written: both folders and the entry as they were" \
  test "$(Fingerprint)" = "$Before"
rm -rf "$Drive/Blocked"

Install "$Installer" /S
Check "with nothing in the way: status 0 (was $Status)" test "$Status" -eq 0
Check "with nothing in the way: the files are replaced" cmp -s "$Place/LICENSE" "$Source/LICENSE"
Install "$Place/Uninstall.exe" /S
Check "the uninstaller exits with status 0 (was $Status)" test "$Status" -eq 0
CheckAsBefore before
Summary
