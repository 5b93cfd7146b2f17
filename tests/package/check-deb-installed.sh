#!/bin/bash
# A .deb as a user of a Debian release and processor installs it: apt resolves its
# dependencies among that release's packages for that processor, and the package with them is
# unpacked into a fresh root (scripts/sysroot; without the dpkg database a build reads, which
# nothing here does). The installed program, started from that root under qemu-user, opens
# its window on a private Xvfb, and its Draw paints the model's picture (the end-to-end test).
# On amd64 the root also gets that release's AppStream and desktop-entry validators, which
# judge the installed metadata as its software centre would.
# Usage: check-deb-installed.sh DEB RELEASE WORK_DIR SOURCE_DIR E2E_TEST
set -uo pipefail

Deb=$1
Release=$2
Work=$3
Source=$4
E2E=$5

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

Arch=$(dpkg-deb -f "$Deb" Architecture)
Tools=()
case $Arch in
  amd64) Triple=x86_64-linux-gnu Qemu=qemu-x86_64-static Tools=(appstream desktop-file-utils) ;;
  arm64) Triple=aarch64-linux-gnu Qemu=qemu-aarch64-static ;;
  armhf) Triple=arm-linux-gnueabihf Qemu=qemu-arm-static ;;
  *) echo "no such processor here: $Arch"; exit 1 ;;
esac
rm -rf "$Work"
mkdir -p "$Work"
Root=$Work/root
"$Source/scripts/sysroot" --no-database --release "$Release" "$Arch" "$Root" "$Deb" "${Tools[@]}" \
  >"$Work/root.log" 2>&1
Status=$?
tail -n 3 "$Work/root.log"
Check "apt unpacks the package and its dependencies for $Arch on $Release (status $Status)" test "$Status" -eq 0
Check "the program is installed as /usr/bin/juliaset" test -x "$Root/usr/bin/juliaset"
Check "Qt's libraries came with it" test -e "$Root/usr/lib/$Triple/libQt6Widgets.so.6"

if ((${#Tools[@]} > 0)); then
  # The root's own programs, on its own loader and libraries.
  InRoot() { "$Qemu" -L "$Root" "$Root$1" "${@:2}"; }
  Check "$Release's appstreamcli validate --pedantic passes the metadata" \
    InRoot /usr/bin/appstreamcli validate --pedantic --no-net "$Root/usr/share/metainfo/org.juliaset.juliaset.metainfo.xml"
  Check "$Release's desktop-file-validate passes the desktop entry" \
    InRoot /usr/bin/desktop-file-validate "$Root/usr/share/applications/org.juliaset.juliaset.desktop"
fi

# qemu opens the root's files first, but Qt looks for its plugin folder without opening it.
# The program runs in a UTF-8 locale, as a desktop session has one (Debian 13's Qt complains
# of any other, whatever the caller's). The captures and the program's output stay in this
# test's folder, apart from those of the tests beside it.
JULIASET_E2E_ARTIFACT_DIR=$Work JULIASET_E2E_PICTURE_TIMEOUT=120 JULIASET_E2E_COMMAND="LC_ALL=C.UTF-8 QT_PLUGIN_PATH=$Root/usr/lib/$Triple/qt6/plugins $Qemu -L $Root $Root/usr/bin/juliaset" \
  "$E2E" --gtest_filter='TJuliasetE2E.ClickingDrawPaintsThePicture' >"$Work/e2e.log" 2>&1
Status=$?
tail -n 5 "$Work/e2e.log"
Check "the installed program opens the window, and Draw paints the model's picture" test "$Status" -eq 0
# Some 300 MB: not kept.
rm -rf "$Root"
Summary
