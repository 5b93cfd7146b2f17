#!/bin/bash
# A Debian copyright file says what LICENSE says: Debian's machine-readable format, LICENSE's
# year and holder, the Expat licence, and LICENSE's text below its copyright line, word for
# word once the continuation lines are unfolded.
# Usage: check-copyright.sh COPYRIGHT_FILE LICENSE
set -uo pipefail

Copyright=$1
License=$2
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT

# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

Holder=$(sed -n 's/^Copyright (c) //p' "$License" | head -n 1)
Check "copyright file in Debian's machine-readable format" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$Copyright"
Check "copyright names LICENSE's year and holder ($Holder)" grep -qxF "Copyright: $Holder" "$Copyright"
Check "copyright's licence is Expat (MIT)" grep -qx 'License: Expat' "$Copyright"
sed -n '/^License: /,$p' "$Copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$Work/licence"
sed '1,/^Copyright/d' "$License" | sed '/./,$!d' >"$Work/expected"
Check "copyright's licence text is LICENSE's" diff "$Work/licence" "$Work/expected"
Summary
