#!/bin/bash
# An ARM .deb as a user of that machine installs it: apt resolves its dependencies among
# Debian 12's packages for that processor, and the package with them is unpacked into a fresh
# root (scripts/sysroot; without the dpkg database a build reads, which nothing here does).
# The installed program, started from that root under qemu-user, opens its window on a
# private Xvfb, and its Draw paints the model's picture (the end-to-end test).
# Usage: check-deb-on-arm.sh DEB WORK_DIR SOURCE_DIR E2E_TEST
set -uo pipefail

Deb=$1
Work=$2
Source=$3
E2E=$4

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

Arch=$(dpkg-deb -f "$Deb" Architecture)
case $Arch in
  arm64) Triple=aarch64-linux-gnu Qemu=qemu-aarch64-static ;;
  armhf) Triple=arm-linux-gnueabihf Qemu=qemu-arm-static ;;
  *) echo "not an ARM package: $Arch"; exit 1 ;;
esac
rm -rf "$Work"
mkdir -p "$Work"
Root=$Work/root
"$Source/scripts/sysroot" --no-database "$Arch" "$Root" "$Deb" >"$Work/root.log" 2>&1
Status=$?
tail -n 3 "$Work/root.log"
Check "apt unpacks the package and its dependencies for $Arch (status $Status)" test "$Status" -eq 0
Check "the program is installed as /usr/bin/juliaset" test -x "$Root/usr/bin/juliaset"
Check "Qt's libraries came with it" test -e "$Root/usr/lib/$Triple/libQt6Widgets.so.6"

# qemu opens the root's files first, but Qt looks for its plugin folder without opening it.
JULIASET_E2E_PICTURE_TIMEOUT=120 JULIASET_E2E_COMMAND="QT_PLUGIN_PATH=$Root/usr/lib/$Triple/qt6/plugins $Qemu -L $Root $Root/usr/bin/juliaset" \
  "$E2E" --gtest_filter='TJuliasetE2E.ClickingDrawPaintsThePicture' >"$Work/e2e.log" 2>&1
Status=$?
tail -n 5 "$Work/e2e.log"
Check "the installed program opens the window, and Draw paints the model's picture" test "$Status" -eq 0
# Some 300 MB: not kept.
rm -rf "$Root"
Summary
