#!/usr/bin/env bash
# The lane runner of scripts/test and scripts/package, sourced by both: units of work side by
# side, a few at a time, in the order given, each with its output in a log of its own; the
# first that fails ends the others.
#
# RunLanes [--step RUNNER] LANES LOGS UNIT...
#   UNIT is NAME/STEP[+STEP...]: its steps one after another, each a command and its arguments
#   (a function of the caller's, say; with --step, RUNNER STEP) run under set -e with the
#   caller's variables; its log
#   LOGS/NAME-STEP-STEP.log. A heading when each starts and ends (the caller's Heading if it
#   has one). Returns 0 when all have passed, with LaneTimes holding "NAME/STEP,STEP SECONDS s"
#   for each; else prints the end of the failed unit's log and returns 1, with LaneFailed (its
#   NAME) and LaneFailedAfter (its seconds) set. Call it outside if, || and &&: bash would
#   ignore set -e in the units' steps there.
# Run as a command, scripts/lanes.sh LANES LOGS UNIT... runs units whose steps are commands.
# GNU parallel runs commands so, but not the caller's functions with its variables (arrays
# among them), which the steps are.

LaneHeading() {
  if declare -F Heading >/dev/null; then Heading "$@"; else echo "== $*"; fi
}

LaneLog() {  # LaneLog LOGS UNIT
  local Unit=${2//[+\/ ]/-}
  echo "$1/$Unit.log"
}

LaneRun() {  # LaneRun RUNNER UNIT: its steps, one after another
  local Runner=$1 Steps Step
  IFS=+ read -ra Steps <<<"${2#*/}"
  for Step in "${Steps[@]}"; do
    # shellcheck disable=SC2086 # a step is a command and its arguments
    $Runner $Step
  done
}

RunLanes() {  # RunLanes [--step RUNNER] LANES LOGS UNIT...
  local Runner="" Lanes Logs Unit Steps Pid Status Name Log Options=$- ExitTrap
  if [[ $1 == --step ]]; then
    Runner=$2
    shift 2
  fi
  Lanes=$1
  Logs=$2
  shift 2
  local Queue=("$@")
  declare -A UnitOf=() BeganOf=()
  LaneTimes=()
  LaneFailed=""
  LaneFailedAfter=0
  mkdir -p "$Logs"
  set +e
  # Each unit a process group of its own, so that a failure can end the others with all they
  # started.
  set -m
  ExitTrap=$(trap -p EXIT)
  trap 'for Pid in "${!UnitOf[@]}"; do kill -- -"$Pid" 2>/dev/null; done' EXIT
  while [[ ${#Queue[@]} -gt 0 || ${#UnitOf[@]} -gt 0 ]]; do
    while [[ ${#Queue[@]} -gt 0 && ${#UnitOf[@]} -lt $Lanes ]]; do
      Unit=${Queue[0]}
      Queue=("${Queue[@]:1}")
      Steps=${Unit#*/}
      Log=$(LaneLog "$Logs" "$Unit")
      LaneHeading "${Unit%%/*}: ${Steps//+/, } (in a lane: $Log)"
      (set -e; LaneRun "$Runner" "$Unit") </dev/null >"$Log" 2>&1 &
      UnitOf[$!]=$Unit
      BeganOf[$!]=$SECONDS
    done
    wait -n -p Pid "${!UnitOf[@]}"
    Status=$?
    Unit=${UnitOf[$Pid]}
    unset "UnitOf[$Pid]"
    Name=${Unit%%/*}
    Steps=${Unit#*/}
    if [[ $Status -ne 0 ]]; then
      tail -n 60 "$(LaneLog "$Logs" "$Unit")"
      LaneFailed=$Name
      LaneFailedAfter=$((SECONDS - BeganOf[$Pid]))
      break
    fi
    LaneHeading "$Name: ${Steps//+/, } done in $((SECONDS - BeganOf[$Pid])) s"
    LaneTimes+=("$Name/${Steps//+/,} $((SECONDS - BeganOf[$Pid])) s")
  done
  # What is left of the others, after a failure.
  for Pid in "${!UnitOf[@]}"; do kill -- -"$Pid" 2>/dev/null; done
  eval "${ExitTrap:-trap - EXIT}"
  set +m
  [[ $Options != *e* ]] || set -e
  [[ -z $LaneFailed ]] || return 1
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -uo pipefail
  RunLanes "$@"
  Status=$?
  [[ $Status -eq 0 ]] || echo "== FAILED: $LaneFailed, after $LaneFailedAfter s"
  exit $Status
fi
