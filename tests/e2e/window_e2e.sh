#!/usr/bin/env bash
# End to end in a real window: starts `throng window` on a virtual X server (Xvfb), presses
# the start button and swipes with xdotool, closes the window as a window manager would, and
# checks the dump written at quit. Each check is a function named check_*, listed in CHECKS below; a new behaviour gets
# its own function and a line there.
#
#   tests/e2e/window_e2e.sh            uses build/default/app/throng
#   THRONG_BINARY=path tests/e2e/window_e2e.sh
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
binary="${THRONG_BINARY:-$root/build/default/app/throng}"

fail() {
    echo "window e2e: FAIL: $*" >&2
    exit 1
}

# Outside the virtual X server: check the tools, then run this script again inside one.
if [[ -z "${THRONG_E2E_INSIDE:-}" ]]; then
    for tool in xvfb-run xauth xdotool python3; do
        command -v "$tool" >/dev/null || fail "needs $tool (scripts/setup installs it)"
    done
    [[ -x "$binary" ]] || fail "no binary at $binary (build first: cmake --build --preset default)"
    export THRONG_E2E_INSIDE=1 THRONG_BINARY="$binary"
    exec timeout 180 xvfb-run -a -s "-screen 0 1080x1920x24" "${BASH_SOURCE[0]}" "$@"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/throng-e2e-XXXXXX")"
pid=""
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
data="$work/data"
dump="$work/dump.json"

show_logs() {
    echo "--- throng stdout" >&2
    cat "$work/out" >&2 || true
    echo "--- throng stderr" >&2
    cat "$work/err" >&2 || true
}

# Evaluates a Python expression over the dump (bound to `d`); prints its value.
dump_query() {
    python3 - "$dump" "$1" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
print(eval(sys.argv[2], {"d": d}))
PY
}

# ---- checks on the dump ------------------------------------------------------------------

check_scene_handover() {
    [[ "$(dump_query 'any(o["path"] == "GameManager" for o in d["objects"])')" == True ]] ||
        fail "the game scene never loaded: no GameManager in the dump"
    [[ "$(dump_query 'any(o["path"] == "Loader" for o in d["objects"])')" == False ]] ||
        fail "the loading scene is still there: its Loader survived"
    [[ "$(dump_query 'any(o["path"] == "Database" for o in d["objects"])')" == True ]] ||
        fail "the Database did not survive the scene load"
}

check_store_saved() {
    [[ -f "$data/store.sqlite" ]] || fail "no store at $data/store.sqlite"
    # Read back from the file itself, not from the dump's copy.
    local saved
    saved="$("$binary" prefs get DATABASE --data-dir "$data")" || fail "the store has no DATABASE record"
    python3 -c 'import json, sys; r = json.loads(sys.argv[1]); assert r["session"] >= 1' "$saved" ||
        fail "the saved record is not a record of a session: $saved"
    [[ "$(dump_query 'd["store"].get("DATE_INITIALIZED", "")')" != "" ]] || fail "DATE_INITIALIZED was not saved"
}

# The click on the start button (see the run below) set the crowd running.
check_run_started() {
    [[ "$(dump_query 'd["game"].get("isStart")')" == True ]] || fail "the start button click did not start the run"
    [[ "$(dump_query 'd["game"].get("crowdZ", 0) > 0.5')" == True ]] ||
        fail "the crowd did not move forward: crowdZ is $(dump_query 'd["game"].get("crowdZ")')"
}

# The drag across the window reached the crowd's steering as a swipe to the right.
check_swipe_seen() {
    [[ "$(dump_query '"right swipe" in d["console"]')" == True ]] || fail "no right swipe in the console"
}

CHECKS=(check_scene_handover check_store_saved check_run_started check_swipe_seen)

# ---- the run --------------------------------------------------------------------------------

# The real window, not the offscreen stand-in CI uses for pictures; no sound card here.
# 540 × 960 points: the clicks below are placed for that size.
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$binary" window --size 540x960 --data-dir "$data" --dump "$dump" \
    >"$work/out" 2>"$work/err" &
pid=$!

window=""
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || { show_logs; fail "throng exited before opening a window"; }
    window="$(xdotool search --name '^Throng$' 2>/dev/null | head -n 1)" || true
    [[ -n "$window" ]] && break
    sleep 0.2
done
[[ -n "$window" ]] || { show_logs; fail "no window named Throng appeared within 20 s"; }

# The loading screen fills its bar for about two seconds; give it time on a busy machine.
sleep 5
# The start button sits centred, 260 canvas units above the bottom: at half scale, 130 points.
xdotool mousemove --window "$window" 270 830 click 1
sleep 0.5
# A drag to the right across the middle of the screen, in steps as a finger moves.
xdotool mousemove --window "$window" 200 500 mousedown 1
for x in 230 260 290 320 350; do
    sleep 0.05
    xdotool mousemove --window "$window" "$x" 500
done
xdotool mouseup 1
sleep 1

python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    show_logs
    fail "throng did not quit within 20 s of its window being closed"
fi
status=0
wait "$pid" || status=$?
pid=""
[[ "$status" -eq 0 ]] || { show_logs; fail "throng exited with status $status"; }
[[ -s "$dump" ]] || { show_logs; fail "no dump was written at quit"; }
grep -q '^window: ' "$work/out" || { show_logs; fail "throng did not run in a window"; }

for check in "${CHECKS[@]}"; do
    "$check"
    echo "window e2e: $check passed"
done
echo "window e2e: all ${#CHECKS[@]} checks passed"
