#!/bin/bash
# The portable zip as a user takes it: the exe and LICENSE in one folder, nothing else, and
# the exe runs from a folder whose path has blanks and letters beyond ASCII (the end-to-end
# test's Draw, under Wine on a private Xvfb).
# Usage: check-portable-zip.sh ZIP WINEARCH WORK_DIR SOURCE_DIR E2E_TEST
set -uo pipefail

Zip=$1
Arch=$2
Work=$3
Source=$4
E2E=$5
WineRun=$Source/cmake/toolchains/wine-run

# shellcheck source=draw-under-wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/draw-under-wine.sh"
# shellcheck source=wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"

FreshPrefix "$Arch"
Place="$Work/Mes programmes à moi/Jülia Ñame"
mkdir -p "$Place"
Name=$(basename "$Zip" .zip)
Listed=$(unzip -Z1 "$Zip" | sort | tr '\n' ' ')
Check "the zip holds $Name/juliaset.exe and $Name/LICENSE only (has: $Listed)" \
  test "$Listed" = "$Name/LICENSE $Name/juliaset.exe "
(cd "$Place" && unzip -q "$Zip")
Check "LICENSE is the project's" cmp -s "$Place/$Name/LICENSE" "$Source/LICENSE"

CheckDrawUnderWine "the exe runs from \"$Place\" and Draw paints the model's picture" \
  "$Place/$Name/juliaset.exe" "$Place/$Name"

Summary
