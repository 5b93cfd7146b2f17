# Sourced by the shell tests: Check runs one check and counts it, Summary says how many passed
# and failed and succeeds only if none failed.
Failures=0
Passes=0
Check() {  # Check DESCRIPTION COMMAND...
  local What=$1
  shift
  if "$@"; then
    Passes=$((Passes + 1))
    echo "ok: $What"
  else
    Failures=$((Failures + 1))
    echo "FAILED: $What"
  fi
}
Summary() {
  echo "$Passes passed, $Failures failed"
  [[ $Failures -eq 0 ]]
}
