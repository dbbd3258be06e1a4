#!/usr/bin/env bash
# Measures how long the program takes from its start to its main window being shown, and its
# peak memory (VmHWM) at that moment; median of 5 runs on a private Xvfb server with a fresh home.
# With a FILE, the program is started with it, as the desktop opens a file, and the time is taken
# to the window showing that file (its name in the title, set once its first screen is in).
# Usage: scripts/measure-startup.sh [PROGRAM [FILE]]   (default: build/app/zelvar)
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-build/app/zelvar}"
file="${2:-}"
title="Quillon Zelvar   Ver"
if [ -n "$file" ]; then
  file="$(realpath "$file")"
  title="^$(basename "$file" | sed 's/[][\\.*^$]/\\&/g') - $title"
fi
runs=5
[ -x "$program" ] || { echo "no program at $program (build it with scripts/build.sh)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
: >"$work/display"
# -noreset: otherwise the server resets whenever the last xdotool call leaves, which drops a
# program still connecting and adds the reset's time to the measurement.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
for _ in $(seq 200); do
  number="$(head -n 1 "$work/display")"
  [ -n "$number" ] && break
  sleep 0.05
done
[ -n "$number" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

times=()
peaks=()
for run in $(seq "$runs"); do
  start=$EPOCHREALTIME
  (
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME DBUS_SESSION_BUS_ADDRESS
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
    exec "$program" ${file:+"$file"}
  ) >"$work/app.log" 2>&1 &
  app_pid=$!
  # xdotool's own --sync waits in half-second steps; polling without a pause is finer.
  until xdotool search --all --onlyvisible --pid "$app_pid" --name "$title" >/dev/null 2>&1; do
    if ! kill -0 "$app_pid" 2>/dev/null || [ "$(awk -v s="$start" -v n="$EPOCHREALTIME" 'BEGIN { print (n - s > 30) }')" = 1 ]; then
      cat "$work/app.log" >&2
      echo "run $run: no window within 30 s" >&2
      exit 1
    fi
  done
  shown=$EPOCHREALTIME
  peak_kb="$(awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status")"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  times+=("$(awk -v s="$start" -v n="$shown" 'BEGIN { printf "%.3f", n - s }')")
  peaks+=("$peak_kb")
done

median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
time_median="$(median "${times[@]}")"
peak_median="$(median "${peaks[@]}")"
echo "runs (s): ${times[*]}; peaks (kB): ${peaks[*]}"
awk -v t="$time_median" -v k="$peak_median" -v n="$runs" \
  -v what="${file:+"the first screen of $file"}" \
  'BEGIN { printf "start to %s: %.2f s (median of %d), peak memory %.0f MB\n", what == "" ? "window" : what, t, n, k / 1024 }'
