#!/usr/bin/env bash
# Makes the .deb and checks its contents and dependencies.
set -euo pipefail
Build=$1
Out=$(mktemp -d)
trap 'rm -rf "$Out"' EXIT

(cd "$Build" && cpack -G DEB -B "$Out" >/dev/null)
Deb=$(ls "$Out"/juliaset_*.deb)
echo "made $(basename "$Deb")"
Contents=$(dpkg-deb -c "$Deb" | awk '{print $6}' | sed 's|^\./||')

Status=0
Expected=(usr/bin/juliaset usr/share/applications/org.juliaset.juliaset.desktop
  usr/share/metainfo/org.juliaset.juliaset.metainfo.xml usr/share/doc/juliaset/LICENSE)
for Size in 16 32 48 64 128 256; do
  Expected+=("usr/share/icons/hicolor/${Size}x${Size}/apps/juliaset.png")
done
for File in "${Expected[@]}"; do
  grep -qxF "$File" <<<"$Contents" || { echo "missing from the package: $File"; Status=1; }
done

# The dependencies come from what the binary links against.
Depends=$(dpkg-deb -f "$Deb" Depends)
echo "Depends: $Depends"
for Library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -q "\b$Library\b" <<<"$Depends" || { echo "no dependency on $Library"; Status=1; }
done
exit $Status
