# Sourced by wine-run and the shell tests: a private Xvfb on a display number it picks itself.
#   StartXvfb [WIDTHxHEIGHT]   starts it (1280x1024 if unset, 24-bit), sets XvfbPid and
#                              exports DISPLAY; fails, saying why, if it is not up within 10 s.
#   StopXvfb                   stops it; does nothing when none runs. The caller traps it.
XvfbPid=
XvfbDisplayFile=
StartXvfb() {
  local Screen=${1:-1280x1024} Try
  XvfbDisplayFile=$(mktemp) || return 1
  # -displayfd: the server writes its display number once it accepts clients.
  Xvfb -displayfd 3 -screen 0 "${Screen}x24" -nolisten tcp 3>"$XvfbDisplayFile" 2>/dev/null &
  XvfbPid=$!
  for ((Try = 0; Try < 200; ++Try)); do
    [[ -s $XvfbDisplayFile ]] && break
    if ! kill -0 "$XvfbPid" 2>/dev/null; then
      echo "Xvfb did not start" >&2
      XvfbPid=
      StopXvfb
      return 1
    fi
    sleep 0.05
  done
  if [[ ! -s $XvfbDisplayFile ]]; then
    echo "Xvfb gave no display number within 10 s" >&2
    StopXvfb
    return 1
  fi
  DISPLAY=":$(head -n1 "$XvfbDisplayFile")"
  export DISPLAY
}
StopXvfb() {
  if [[ -n $XvfbPid ]]; then
    kill "$XvfbPid" 2>/dev/null || true
    wait "$XvfbPid" 2>/dev/null || true
  fi
  if [[ -n $XvfbDisplayFile ]]; then
    rm -f "$XvfbDisplayFile"
  fi
  XvfbPid=
  XvfbDisplayFile=
  return 0
}
