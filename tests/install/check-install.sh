#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands where, and that the desktop
# entry and the AppStream metadata are valid.
set -euo pipefail
Build=$1
Prefix=$(mktemp -d)
trap 'rm -rf "$Prefix"' EXIT

cmake --install "$Build" --prefix "$Prefix" >/dev/null

Expected=(bin/juliaset share/applications/org.juliaset.juliaset.desktop
  share/metainfo/org.juliaset.juliaset.metainfo.xml share/man/man1/juliaset.1.gz
  share/doc/juliaset/LICENSE share/doc/juliaset/copyright share/doc/juliaset/changelog.Debian.gz)
for Size in 16 32 48 64 128 256; do
  Expected+=("share/icons/hicolor/${Size}x${Size}/apps/juliaset.png")
done
Status=0
for File in "${Expected[@]}"; do
  [[ -f $Prefix/$File ]] || { echo "not installed: $File"; Status=1; }
done
[[ -x $Prefix/bin/juliaset ]] || { echo "bin/juliaset is not executable"; Status=1; }

# Every icon is the size its folder says, and the committed PNG of that size.
Icons=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../resources/icons" && pwd)
for Size in 16 32 48 64 128 256; do
  Icon=$Prefix/share/icons/hicolor/${Size}x${Size}/apps/juliaset.png
  [[ -f $Icon ]] || continue
  Actual=$(od -An -tu1 -j16 -N8 "$Icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [[ $Actual == "${Size}x${Size}" ]] || { echo "$Icon is $Actual"; Status=1; }
  cmp -s "$Icon" "$Icons/juliaset-$Size.png" || { echo "$Icon is not juliaset-$Size.png"; Status=1; }
done

cmp -s "$Prefix/share/doc/juliaset/LICENSE" "$(dirname "$0")/../../LICENSE" ||
  { echo "share/doc/juliaset/LICENSE is not the repository's LICENSE"; Status=1; }

desktop-file-validate "$Prefix/share/applications/org.juliaset.juliaset.desktop" || Status=1
appstreamcli validate --pedantic --no-net "$Prefix/share/metainfo/org.juliaset.juliaset.metainfo.xml" || Status=1
# Nothing else is installed.
Unexpected=$(cd "$Prefix" && find . -type f | sed 's|^\./||' | sort |
  grep -vxF -f <(printf '%s\n' "${Expected[@]}") || true)
[[ -z $Unexpected ]] || { echo "installed but not expected: $Unexpected"; Status=1; }
exit $Status
