#!/usr/bin/env bash
# Runs the program with its window on the X display this script is given
# (under xvfb-run), then as a user would: waits for the window, presses
# Ctrl+S (the state must be saved then, before the program ends), takes a
# screenshot of the window and ends the program with SIGTERM.
#   window_check.sh PROGRAM STATE_FILE SCREENSHOT.png
set -euo pipefail
program="$1" state="$2" shot="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

"$program" --state "$state" --play &
pid=$!
trap 'kill -TERM $pid 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
    window="$(xdotool search --name '^QV-KRT_free$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no window"; exit 1; }
sleep 1.5   # the strip shows the transport rolling
# The first window of that name found while the program starts may be gone
# by now (an X error on the next query): look again for the one shown.
window="$(xdotool search --onlyvisible --name '^QV-KRT_free$' 2>/dev/null | tail -1 || true)"
[ -n "$window" ] || { echo "FAIL: no visible window"; exit 1; }
xdotool getwindowgeometry "$window"

[ ! -e "$state" ] || { echo "FAIL: the state file exists before Ctrl+S"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" ctrl+s
for _ in $(seq 50); do [ -e "$state" ] && break; sleep 0.1; done
[ -e "$state" ] || { echo "FAIL: Ctrl+S saved nothing"; exit 1; }
echo "saved on Ctrl+S"
sleep 0.3
python3 "$here/x_screenshot.py" "$shot" "$window"

kill -TERM $pid
wait $pid
trap - EXIT
echo "PASS"
