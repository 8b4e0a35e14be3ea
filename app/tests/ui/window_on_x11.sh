#!/usr/bin/env bash
# KorvelApp on the X display in DISPLAY with two emulated boards, each in its own process;
# saves the screen once the window has drawn, then ends both.
#   window_on_x11.sh <KorvelApp> <korvel-emulator> <korvel_screen_grab> <file.png>
set -euo pipefail
app=$1 emulator=$2 grab=$3 out=$4

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run" "$work/tmp"
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp QT_QPA_PLATFORM=xcb

"$emulator" --boards 2 >"$work/emulator.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    grep -q "serving until interrupted" "$work/emulator.log" && break
    sleep 0.05
done
grep -q "serving until interrupted" "$work/emulator.log" || { cat "$work/emulator.log" >&2; exit 1; }

"$app" >"$work/app.log" 2>&1 &
pids+=($!)
"$grab" "$out" || { cat "$work/app.log" >&2; exit 1; }
