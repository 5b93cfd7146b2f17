#!/bin/bash
# Checks the committed application icon without regenerating it: six 32-bit PNGs, and a .ico
# that is exactly what icotool assembles from them, with the 256 image stored as PNG.
#
#   check-icons.sh [REPO]      REPO defaults to the repository holding this script
#
# icotool comes from icoutils.
set -euo pipefail

Repo=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
Resources=$Repo/resources
Ico=$Resources/juliaset.ico
Sizes=(256 128 64 48 32 16) # the order of the images in the .ico

if ! command -v icotool >/dev/null; then
  echo "icotool not found: apt-get install icoutils" >&2
  exit 1
fi

Failed=0
Fail() {
  echo "FAIL: $*" >&2
  Failed=1
}

# Unsigned little-endian (Order=le) or big-endian (Order=be) integer of Bytes bytes at Offset.
ReadInt() {
  local File=$1 Offset=$2 Bytes=$3 Order=$4 Hex
  Hex=$(od -An -v -tx1 -j "$Offset" -N "$Bytes" "$File" | tr -d ' \n')
  if [ "$Order" = le ]; then
    Hex=$(echo "$Hex" | fold -w2 | tac | tr -d '\n')
  fi
  echo $((16#${Hex:-0}))
}

# 1. Each PNG: the right size, 8-bit RGBA (IHDR right after the signature).
Pngs=()
for Size in "${Sizes[@]}"; do
  Png=$Resources/icons/juliaset-$Size.png
  Pngs+=("$Png")
  [ -f "$Png" ] || { Fail "resources/icons/juliaset-$Size.png is missing"; continue; }
  Header="$(ReadInt "$Png" 16 4 be) $(ReadInt "$Png" 20 4 be)"
  Header+=" $(ReadInt "$Png" 24 1 be) $(ReadInt "$Png" 25 1 be)"
  [ "$Header" = "$Size $Size 8 6" ] ||
    Fail "juliaset-$Size.png: width, height, depth, colour type are $Header, want $Size $Size 8 6"
done
[ -f "$Ico" ] || Fail "resources/juliaset.ico is missing"
[ "$Failed" = 0 ] || exit 1

# 2. The .ico is those PNGs as icotool puts them together: the 256 image as PNG, the others
# as 32-bit bitmaps, the way Vista icons are stored.
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
Arguments=(-b 32 -r "${Pngs[0]}")
for Png in "${Pngs[@]:1}"; do Arguments+=(-b 32 "$Png"); done
icotool -c -o "$Work/juliaset.ico" "${Arguments[@]}"
cmp -s "$Ico" "$Work/juliaset.ico" ||
  Fail "resources/juliaset.ico is not made from resources/icons/*.png; rerun resources/make-icons"

# 3. ...and, read back, six icons at 32 bpp in this order...
Expected=""
Index=1
for Size in "${Sizes[@]}"; do
  Expected+="--icon --index=$Index --width=$Size --height=$Size"
  Expected+=" --bit-depth=32 --palette-size=0"$'\n'
  Index=$((Index + 1))
done
Listed=$(icotool -l "$Ico")
[ "$Listed"$'\n' = "$Expected" ] || Fail "icotool -l lists"$'\n'"$Listed"$'\n'"want"$'\n'"$Expected"

# ...stored as said above. ICONDIR is 6 bytes; each 16-byte entry has the image size at +8 and
# its offset at +12.
Count=$(ReadInt "$Ico" 4 2 le)
[ "$Count" = 6 ] || Fail "juliaset.ico holds $Count images, not 6"
for ((Index = 0; Index < Count; Index++)); do
  Entry=$((6 + 16 * Index))
  Width=$(ReadInt "$Ico" "$Entry" 1 le)
  Offset=$(ReadInt "$Ico" $((Entry + 12)) 4 le)
  Signature=$(od -An -v -tx1 -j "$Offset" -N 8 "$Ico" | tr -d ' \n')
  if [ "$Width" = 0 ]; then # 0 stands for 256
    [ "$Signature" = 89504e470d0a1a0a ] || Fail "the 256 image is not stored as PNG"
    cmp -s <(tail -c +$((Offset + 1)) "$Ico" | head -c "$(ReadInt "$Ico" $((Entry + 8)) 4 le)") \
      "$Resources/icons/juliaset-256.png" ||
      Fail "the 256 image in juliaset.ico is not icons/juliaset-256.png"
  else
    # BITMAPINFOHEADER: its size 40, then bit count at +14.
    [ "$(ReadInt "$Ico" "$Offset" 4 le)" = 40 ] &&
      [ "$(ReadInt "$Ico" $((Offset + 14)) 2 le)" = 32 ] ||
      Fail "the $Width image is not stored as a 32-bit bitmap"
  fi
done

if [ "$Failed" = 0 ]; then
  echo "the icon files are sound"
fi
exit "$Failed"
