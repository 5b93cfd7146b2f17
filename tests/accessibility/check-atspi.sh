#!/usr/bin/env bash
# The Linux program read by a real AT-SPI client (read-atspi-tree.py, with pyatspi) on a
# private Xvfb and a D-Bus session of its own, whose accessibility bus starts on demand.
#   check-atspi.sh PYTHON PROGRAM
set -euo pipefail
Here=$(dirname "$0")
. "$Here/../support/xvfb.sh"
trap StopXvfb EXIT
StartXvfb
dbus-run-session -- "$1" "$Here/read-atspi-tree.py" "$2"
