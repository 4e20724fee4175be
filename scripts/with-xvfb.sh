#!/usr/bin/env bash
# A private X server (Xvfb) for a test. Xvfb picks a free display number itself and writes it to a
# file descriptor (-displayfd): no number is guessed, so servers started side by side never share
# one (xvfb-run -a guesses, and two runs can end up talking to one server that then goes away).
# The command starts only once the server has answered a client (xdpyinfo), and the server is
# stopped by its own process id.
#
# Run:    scripts/with-xvfb.sh [--screen WxHxD] [--log FILE] [--] COMMAND [ARGUMENT...]
#   runs COMMAND with DISPLAY set and ends with its exit status. The server's log is FILE, or a
#   temporary file kept (and its path printed) only when COMMAND fails.
# Source: `source scripts/with-xvfb.sh`, for scripts that need several servers or stop theirs in
#   their own cleanup:
#   xvfb_start LOG [WxHxD]  starts a server logging to LOG; sets xvfb_display (":N") and xvfb_pid.
#   xvfb_stop PID...        stops those servers (TERM, then KILL after 5 s) and reaps them.

# xvfb_state PID: the process's state letter (Z when it has ended but is not reaped), or nothing.
xvfb_state() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  echo "${stat%% *}"
}

# xvfb_alive PID: true while the server runs.
xvfb_alive() {
  local state
  state=$(xvfb_state "$1")
  [[ -n $state && $state != Z ]]
}

xvfb_start() {
  local log=$1 screen=${2:-1280x1024x24} numberfile number="" deadline
  xvfb_display=""
  xvfb_pid=""
  if ! command -v xdpyinfo >/dev/null; then
    echo "with-xvfb.sh: xdpyinfo (x11-utils) is not installed" >&2
    return 1
  fi
  numberfile=$(mktemp)
  # No reset when the last client leaves: one test's window closing must not restart the server
  # under the next test's first connection.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numberfile" >"$log" 2>&1 &
  xvfb_pid=$!
  deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    # The number counts once its line is whole.
    [[ -n $number ]] || read -r number <"$numberfile" || number=""
    if [[ -n $number ]] && timeout 10 xdpyinfo -display ":$number" >/dev/null 2>&1; then
      rm -f "$numberfile"
      xvfb_display=:$number
      return 0
    fi
    if ! xvfb_alive "$xvfb_pid"; then
      rm -f "$numberfile"
      echo "with-xvfb.sh: Xvfb (pid $xvfb_pid) ended before it took a client; its log, $log:" >&2
      tail -n 20 "$log" >&2
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=""
      return 1
    fi
    sleep 0.05
  done
  rm -f "$numberfile"
  echo "with-xvfb.sh: Xvfb (pid $xvfb_pid, display \"${number:+:$number}\") took no client within 30 s;" \
    "its log, $log:" >&2
  tail -n 20 "$log" >&2
  xvfb_stop "$xvfb_pid"
  xvfb_pid=""
  return 1
}

xvfb_stop() {
  local pid
  for pid in "$@"; do
    [[ -n $pid ]] || continue
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do xvfb_alive "$pid" || break; sleep 0.1; done
    xvfb_alive "$pid" && kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
  done
}

[[ ${BASH_SOURCE[0]} == "$0" ]] || return 0

set -euo pipefail
screen=1280x1024x24
log=""
while (($#)); do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "with-xvfb.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
(($#)) || { echo "usage: with-xvfb.sh [--screen WxHxD] [--log FILE] [--] COMMAND [ARGUMENT...]" >&2; exit 2; }
keep_log=1
[[ -n $log ]] || { log=$(mktemp -t xvfb-log.XXXXXX); keep_log=""; }

command=$1
command_pid=""
finish() {
  [[ -n $command_pid ]] && kill "$command_pid" 2>/dev/null
  xvfb_stop "$xvfb_pid"
}
stopped() {
  echo "with-xvfb.sh: stopped by SIG$1 while running $command on DISPLAY=$xvfb_display; the server's log, $log" >&2
  exit "$2"
}
trap finish EXIT
trap 'stopped INT 130' INT
trap 'stopped TERM 143' TERM

xvfb_start "$log" "$screen" || exit 1
# The command runs in the background so that a signal to this script stops it and the server at
# once; it keeps this script's standard input.
exec {input}<&0
status=0
DISPLAY=$xvfb_display "$@" <&"$input" {input}<&- &
command_pid=$!
wait "$command_pid" || status=$?
command_pid=""
if ((status != 0)); then
  if xvfb_alive "$xvfb_pid"; then alive="was still running"; else alive="had ended"; fi
  echo "with-xvfb.sh: $command failed (exit status $status) on DISPLAY=$xvfb_display, whose Xvfb (pid $xvfb_pid)" \
    "$alive; its log, $log:" >&2
  tail -n 20 "$log" >&2
elif ! xvfb_alive "$xvfb_pid"; then
  echo "with-xvfb.sh: Xvfb (pid $xvfb_pid) on DISPLAY=$xvfb_display ended during $command; its log, $log" >&2
elif [[ -z $keep_log ]]; then
  rm -f "$log"
fi
exit "$status"
