#!/bin/bash
# The web zip as a user takes it: one folder with the page in one file, what makes it a web
# app (manifest, service worker, icons) and the licence, nothing else; served from where it was
# unpacked, and opened from disk, its Draw paints the model's picture in headless Chromium.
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
Wanted=""
for File in LICENSE juliaset-128.png juliaset-16.png juliaset-192.png juliaset-256.png juliaset-32.png \
  juliaset-48.png juliaset-512.png juliaset-64.png juliaset-maskable-512.png juliaset-sw.js juliaset.html \
  juliaset.webmanifest; do
  Wanted+="./$Folder/$File "
done
if [[ $Listed != "$Wanted" ]]; then
  echo "FAILED: the zip holds $Listed, wanted $Wanted"
  exit 1
fi
cmp "$Work/$Folder/LICENSE" "$Source/LICENSE"
# The browser tests' driver, as the lockfile pins it, of this check's own: the web build that
# installs it may run beside this one.
if [[ -z ${JULIASET_NODE_MODULES:-} ]]; then
  mkdir -p "$Work/npm"
  cp "$Source/tests/web/package.json" "$Source/tests/web/package-lock.json" "$Work/npm/"
  (cd "$Work/npm" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  export JULIASET_NODE_MODULES=$Work/npm/node_modules
fi
Table=$Source/tests/data/model_escape_steps.txt
export JULIASET_CHROMIUM=${JULIASET_CHROMIUM:-chromium}
node "$Source/tests/web/page-test.mjs" "$Work/$Folder" "$Table" draw
node "$Source/tests/web/file-test.mjs" "$Work/$Folder" "$Table"
echo "ok: the web zip holds the page and its licence, and its Draw paints the model's picture," \
  "served and from disk; the page is $(stat -c %s "$Work/$Folder/juliaset.html") bytes"
