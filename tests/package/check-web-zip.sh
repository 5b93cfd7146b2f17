#!/bin/bash
# The web zip as a site owner takes it: one folder with the page, its script and module and
# the licence, nothing else; served from where it was unpacked, its Draw paints the model's
# picture in headless Chromium.
# Usage: check-web-zip.sh ZIP WORK_DIR SOURCE_DIR
set -euo pipefail

Zip=$1
Work=$2
Source=$3

rm -rf "$Work"
mkdir -p "$Work"
unzip -q "$Zip" -d "$Work"
Folder=$(basename "$Zip" .zip)
Listed=$(cd "$Work" && find . -type f | sort | tr '\n' ' ')
Wanted="./$Folder/LICENSE ./$Folder/juliaset.html ./$Folder/juliaset.js ./$Folder/juliaset.wasm "
if [[ $Listed != "$Wanted" ]]; then
  echo "FAILED: the zip holds $Listed, wanted $Wanted"
  exit 1
fi
cmp "$Work/$Folder/LICENSE" "$Source/LICENSE"
JULIASET_CHROMIUM=${JULIASET_CHROMIUM:-chromium} node "$Source/tests/web/page-test.mjs" \
  "$Work/$Folder" "$Source/tests/data/model_escape_steps.txt" draw
echo "ok: the web zip holds the page and its licence, and its Draw paints the model's picture"
