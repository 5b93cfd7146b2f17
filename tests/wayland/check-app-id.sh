#!/bin/bash
# Starts the program under a headless Wayland compositor and reads, from the client's protocol
# log, the app id its window asks for: a compositor finds the window's icon and name through
# the desktop entry of that name.
# Usage: check-app-id.sh JULIASET DESKTOP_FILE
# Exits 77 (skipped) where weston or Qt's Wayland platform is missing.
set -uo pipefail
Program=$1
Expected=$(basename "$2" .desktop)

if ! command -v weston >/dev/null; then
  echo "skipped: weston is not installed (Debian: weston)"
  exit 77
fi
Runtime=$(mktemp -d)
chmod 700 "$Runtime"
WestonPid=
ProgramPid=
Stop() {
  for Pid in $ProgramPid $WestonPid; do
    kill "$Pid" 2>/dev/null
    wait "$Pid" 2>/dev/null
  done
  rm -rf "$Runtime"
}
trap Stop EXIT

export XDG_RUNTIME_DIR=$Runtime
Socket=juliaset-test
weston --backend=headless-backend.so --socket=$Socket --idle-time=0 >"$Runtime/weston.log" 2>&1 &
WestonPid=$!
for _ in $(seq 100); do
  [[ -S $Runtime/$Socket ]] && break
  sleep 0.1
done
if [[ ! -S $Runtime/$Socket ]]; then
  echo "FAILED: weston made no socket in 10 s:"
  cat "$Runtime/weston.log"
  exit 1
fi

WAYLAND_DISPLAY=$Socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$Program" 2>"$Runtime/client.log" &
ProgramPid=$!
Seen=
for _ in $(seq 150); do
  Seen=$(grep -m1 -o 'xdg_toplevel@[0-9]*\.set_app_id("[^"]*")' "$Runtime/client.log")
  [[ -n $Seen ]] && break
  kill -0 "$ProgramPid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $Seen ]] && grep -q 'Could not find the Qt platform plugin "wayland"' "$Runtime/client.log"; then
  echo "skipped: Qt's Wayland platform is not installed (Debian: qt6-wayland)"
  exit 77
fi
if [[ -z $Seen ]]; then
  echo "FAILED: no set_app_id within 15 s; the client's last words:"
  tail -n 20 "$Runtime/client.log"
  exit 1
fi
echo "the window asks for: $Seen"
AppId=${Seen#*set_app_id(\"}
AppId=${AppId%\")}
if [[ $AppId != "$Expected" ]]; then
  echo "FAILED: app id \"$AppId\", desktop entry $Expected.desktop"
  exit 1
fi
echo "ok: the app id is the desktop entry's name, $Expected"
