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

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

rm -rf "$Work"
Place="$Work/Mes programmes à moi/Jülia Ñame"
mkdir -p "$Place" "$Work/home"
Name=$(basename "$Zip" .zip)
Listed=$(unzip -Z1 "$Zip" | sort | tr '\n' ' ')
Check "the zip holds $Name/juliaset.exe and $Name/LICENSE only (has: $Listed)" \
  test "$Listed" = "$Name/LICENSE $Name/juliaset.exe "
(cd "$Place" && unzip -q "$Zip")
Check "LICENSE is the project's" cmp -s "$Place/$Name/LICENSE" "$Source/LICENSE"

export WINEPREFIX=$Work/prefix WINEARCH=$Arch WINEDEBUG=-all HOME=$Work/home
"$WineRun" --prepare || exit 1
Launcher=$Work/start-from-zip
cat >"$Launcher" <<LAUNCH
#!/bin/bash
cd "$Place/$Name" && exec "$WineRun" "$Place/$Name/juliaset.exe" "\$@"
LAUNCH
chmod +x "$Launcher"
JULIASET_E2E_COMMAND="WINEPREFIX=$WINEPREFIX $Launcher" JULIASET_E2E_CLIENT_OFFSET=4,23 \
  "$E2E" --gtest_filter='TJuliasetE2E.ClickingDrawPaintsThePicture' >"$Work/e2e.log" 2>&1
Status=$?
tail -n 5 "$Work/e2e.log"
Check "the exe runs from \"$Place\" and Draw paints the model's picture" test "$Status" -eq 0

Summary
