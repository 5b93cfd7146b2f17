#!/bin/bash
# The 64-bit installer on 32-bit Windows (a fresh 32-bit Wine prefix): it refuses, with a
# failing status, and leaves the prefix as it was.
# Usage: check-windows-refuse.sh WIN64_INSTALLER WORK_DIR SOURCE_DIR
set -uo pipefail

Installer=$1
Work=$2
Source=$3

# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

FreshPrefix win32
Snapshot before
Install "$Installer" /S
Check "the installer fails (status $Status)" test "$Status" -ne 0
Check "no program in Program Files" test ! -e "$Drive/Program Files/juliaset"
CheckAsBefore before
Summary
