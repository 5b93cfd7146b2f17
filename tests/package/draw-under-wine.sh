# Sourced by the Windows artifact tests, beside wine-prefix.sh (which gives them Check): starts
# an installed or unpacked juliaset.exe under Wine in the prefix WINEPREFIX, as the end-to-end
# test starts a program, presses Draw on a private Xvfb and compares the window with the
# model's picture.
# Needs WineRun (cmake/toolchains/wine-run), E2E (the end-to-end test) and Work (a scratch
# folder).
CheckDrawUnderWine() {  # CheckDrawUnderWine DESCRIPTION EXE [FOLDER TO START IN]
  local What=$1 Exe=$2 Folder=${3:-.} Launcher=$Work/start-juliaset Status
  cat >"$Launcher" <<LAUNCH
#!/bin/bash
cd "$Folder" && exec "$WineRun" "$Exe" "\$@"
LAUNCH
  chmod +x "$Launcher"
  # Its captures and the program's output in this test's folder: the tests beside it run the
  # same end-to-end test.
  JULIASET_E2E_COMMAND="WINEPREFIX=$WINEPREFIX $Launcher" JULIASET_E2E_CLIENT_OFFSET=4,23 \
    JULIASET_E2E_ARTIFACT_DIR=$Work "$E2E" --gtest_filter='TJuliasetE2E.ClickingDrawPaintsThePicture' >"$Work/e2e.log" 2>&1
  Status=$?
  tail -n 5 "$Work/e2e.log"
  Check "$What" test "$Status" -eq 0
}
