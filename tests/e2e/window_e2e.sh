#!/usr/bin/env bash
# End to end in a real window, two runs on a virtual X server (Xvfb), each closed as a window
# manager would close it:
#   play  the saved first level: xdotool presses the start button and swipes to the right;
#   popup a short level that is lost at once (tests/fixtures/short_lose.json): start, the ad
#         the loss brings up is closed with Escape, and the lose popup opens;
#   refused  a level file the level checker refuses, which is not played.
# The checks read the dumps written at quit and screenshots of the X screen (xwd, read by
# tests/e2e/screen.py). Each check is a function named check_*, listed in CHECKS below; a new
# behaviour gets its own function and a line there.
#
#   tests/e2e/window_e2e.sh            uses build/default/app/throng
#   THRONG_BINARY=path tests/e2e/window_e2e.sh
#   THRONG_E2E_KEEP=1 tests/e2e/window_e2e.sh   keeps the dumps, logs and screenshots, and says where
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
    for tool in xvfb-run xauth xdotool xwd python3; do
        command -v "$tool" >/dev/null || fail "needs $tool (scripts/setup installs it)"
    done
    [[ -x "$binary" ]] || fail "no binary at $binary (build first: cmake --build --preset default)"
    export THRONG_E2E_INSIDE=1 THRONG_BINARY="$binary"
    exec timeout 120 xvfb-run -a -s "-screen 0 1080x1920x24" "${BASH_SOURCE[0]}" "$@"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/throng-e2e-XXXXXX")"
pid=""
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    if [[ -n "${THRONG_E2E_KEEP:-}" ]]; then echo "window e2e: the runs are kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# ---- helpers --------------------------------------------------------------------------------

# The run in progress: its folder ($work/NAME: data/, dump.json, out, err, geometry (the
# window's rectangle on the screen, X,Y,W,H), *.xwd) and its window.
run=""
window=""

show_logs() {
    echo "--- throng stdout ($run)" >&2
    cat "$work/$run/out" >&2 || true
    echo "--- throng stderr ($run)" >&2
    cat "$work/$run/err" >&2 || true
}

# Evaluates a Python expression over a run's dump (bound to `d`); prints its value.
dump_query() {
    python3 - "$work/$1/dump.json" "$2" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
print(eval(sys.argv[2], {"d": d}))
PY
}

# Places on screen, as boxes in fractions of the window from its top left, and their colours
# (assets/Scenes/Game.json; the ad is drawn by the window's overlay). The canvas is 1080 × 1920.
start_button="0.30,0.83,0.70,0.90"  # ButtonStart: 260 units above the bottom
start_colour="#ff8c1a"
again_button="0.30,0.57,0.70,0.64"  # Popup Lose/Button Again: 200 units below the middle
again_colour="#ff8c1a"
ads_button="0.28,0.55,0.72,0.62"    # Popup Win/Button Watch Ads: 160 units below the middle
ads_colour="#27ae60"
ad_panel="0.12,0.37,0.88,0.42"      # the interstitial's panel, above its caption
ad_colour="#f2c22e"

# Writes the X screen to $work/$run/NAME.xwd.
screenshot() {
    xwd -root -silent -out "$work/$run/$1.xwd" || fail "xwd could not read the screen"
}

# screen.py MODE over screenshot NAME of the current run: `share` prints how much of the box is
# near the colour; `shows` passes when most of it is, `lacks` when hardly any is.
screen() {
    local mode="$1" name="$2" box="$3" colour="$4"
    python3 "$here/screen.py" "$mode" "$work/$run/$name.xwd" "$(cat "$work/$run/geometry")" "$box" "$colour"
}
shows() { screen_test shows "$@"; }
lacks() { screen_test lacks "$@"; }
screen_test() {
    local status=0
    screen "$@" >/dev/null || status=$?
    ((status < 2)) || fail "screen.py could not read the screenshot $2 of $run"
    return "$status"
}

# Takes screenshot NAME until test COMMAND... (shows or lacks, with NAME put first) passes, for
# at most SECONDS; fails with WHAT otherwise.
wait_for_screen() {
    local name="$1" seconds="$2" what="$3"
    shift 3
    local deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        kill -0 "$pid" 2>/dev/null || { show_logs; fail "throng exited while waiting: $what"; }
        screenshot "$name"
        "$1" "$name" "${@:2}" && return 0
        sleep 0.2
    done
    show_logs
    fail "not within $seconds s: $what"
}

# Starts `throng window` for run NAME with the options given and waits for its window.
# The real window, not the offscreen stand-in CI uses for pictures; no sound card here.
# 540 × 960 points: the clicks below are placed for that size.
start_window() {
    run="$1"
    shift
    mkdir -p "$work/$run"
    env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$binary" window --size 540x960 --data-dir "$work/$run/data" \
        --dump "$work/$run/dump.json" "$@" >"$work/$run/out" 2>"$work/$run/err" &
    pid=$!
    window=""
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || { show_logs; fail "throng exited before opening a window"; }
        window="$(xdotool search --name '^Throng$' 2>/dev/null | head -n 1)" || true
        [[ -n "$window" ]] && break
        sleep 0.2
    done
    [[ -n "$window" ]] || { show_logs; fail "no window named Throng appeared within 20 s"; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$X,$Y,$WIDTH,$HEIGHT" >"$work/$run/geometry"
}

# Closes the window as a window manager would and checks that throng saved and quit cleanly.
close_window() {
    python3 "$here/close_window.py" "$window" || fail "could not ask the window to close"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$pid" 2>/dev/null; then
        show_logs
        fail "throng did not quit within 20 s of its window being closed"
    fi
    local status=0
    wait "$pid" || status=$?
    pid=""
    [[ "$status" -eq 0 ]] || { show_logs; fail "throng exited with status $status"; }
    [[ -s "$work/$run/dump.json" ]] || { show_logs; fail "no dump was written at quit"; }
    grep -q '^window: ' "$work/$run/out" || { show_logs; fail "throng did not run in a window"; }
}

# Presses the start button once the game scene shows it, and waits for the start panel to go.
press_start() {
    # The loading screen fills its bar for about two seconds first; longer on a busy machine.
    wait_for_screen before_start 30 "the start button on screen" shows "$start_button" "$start_colour"
    # The start button sits centred, 260 canvas units above the bottom: at half scale, 130 points.
    xdotool mousemove --window "$window" 270 830 click 1
    wait_for_screen started 10 "the start panel gone after the click" lacks "$start_button" "$start_colour"
}

# Waits for the win or lose popup on screen, closing with Escape (as the back button would) the
# interstitial ad the end of a level brings up before it.
wait_for_popup() {
    local deadline=$((SECONDS + 40))
    until screenshot popup_open && { shows popup_open "$again_button" "$again_colour" ||
                                     shows popup_open "$ads_button" "$ads_colour"; }; do
        ((SECONDS < deadline)) || { show_logs; fail "no popup on screen within 40 s of the start"; }
        kill -0 "$pid" 2>/dev/null || { show_logs; fail "throng exited before the popup opened"; }
        # The pointer rests on the window, so the key goes to it.
        if shows popup_open "$ad_panel" "$ad_colour"; then xdotool key Escape; fi
        sleep 0.2
    done
}

# ---- checks on the dumps and the screenshots ------------------------------------------------

check_scene_handover() {
    [[ "$(dump_query play 'any(o["path"] == "GameManager" for o in d["objects"])')" == True ]] ||
        fail "the game scene never loaded: no GameManager in the dump"
    [[ "$(dump_query play 'any(o["path"] == "Loader" for o in d["objects"])')" == False ]] ||
        fail "the loading scene is still there: its Loader survived"
    [[ "$(dump_query play 'any(o["path"] == "Database" for o in d["objects"])')" == True ]] ||
        fail "the Database did not survive the scene load"
}

check_store_saved() {
    local data="$work/play/data"
    [[ -f "$data/store.sqlite" ]] || fail "no store at $data/store.sqlite"
    # Read back from the file itself, not from the dump's copy.
    local saved
    saved="$("$binary" prefs get DATABASE --data-dir "$data")" || fail "the store has no DATABASE record"
    python3 -c 'import json, sys; r = json.loads(sys.argv[1]); assert r["session"] >= 1' "$saved" ||
        fail "the saved record is not a record of a session: $saved"
    [[ "$(dump_query play 'd["store"].get("DATE_INITIALIZED", "")')" != "" ]] || fail "DATE_INITIALIZED was not saved"
}

# The click on the start button set the crowd running, and the start panel left the screen.
check_run_started() {
    [[ "$(dump_query play 'd["game"].get("isStart")')" == True ]] || fail "the start button click did not start the run"
    [[ "$(dump_query play 'd["game"].get("crowdZ", 0) > 0.5')" == True ]] ||
        fail "the crowd did not move forward: crowdZ is $(dump_query play 'd["game"].get("crowdZ")')"
    run=play
    shows before_start "$start_button" "$start_colour" || fail "the start button was not on screen before the click"
    lacks started "$start_button" "$start_colour" ||
        fail "the start button is still on screen after the click (share $(screen share started "$start_button" "$start_colour"))"
}

# The drag across the window reached the crowd's steering as a swipe to the right.
check_swipe_seen() {
    [[ "$(dump_query play '"right swipe" in d["console"]')" == True ]] || fail "no right swipe in the console"
}

# The swipe moved members from the left half, where the run starts them all, to the right half;
# nothing else gives the right half members while it has none.
check_crowd_moved() {
    local halves
    halves="$(dump_query play '(d["game"]["totalCountLeft"], d["game"]["totalCountRight"])')"
    [[ "$(dump_query play 'd["game"]["totalCountRight"] >= 1')" == True ]] ||
        fail "no member reached the right half: (left, right) = $halves"
}

# The level was lost and the lose popup is open in the game (the win popup would do as well).
check_popup_open() {
    [[ "$(dump_query popup 'd["game"]["popupLose"] or d["game"]["popupWin"]')" == True ]] ||
        fail "no popup open at quit: $(dump_query popup '{k: d["game"][k] for k in ("popupWin", "popupLose", "isLost")}')"
}

# The popup is on screen: its button's colour fills the button's place over the middle of the
# window, where the screenshot taken in play, before it, shows none of it.
check_popup_on_screen() {
    local box colour
    if [[ "$(dump_query popup 'd["game"]["popupWin"]')" == True ]]; then
        box="$ads_button" colour="$ads_colour"
    else
        box="$again_button" colour="$again_colour"
    fi
    run=popup
    lacks started "$box" "$colour" ||
        fail "the popup's colour was on screen already in play (share $(screen share started "$box" "$colour"))"
    shows popup_open "$box" "$colour" ||
        fail "the popup is not on screen (share $(screen share popup_open "$box" "$colour"))"
}

# A level file the checker refuses is not played: exit code 1, and each of the checker's
# lines (tests/fixtures/levels/empty.json has two problems) on its own line.
check_refused_layout() {
    local status
    status="$(cat "$work/refused/status")"
    [[ "$status" -eq 1 ]] || fail "a refused level file gave exit code $status, not 1"
    [[ ! -e "$work/refused/dump.json" ]] || fail "a refused level file was played: it left a dump"
    "$binary" levels check "$root/tests/fixtures/levels/empty.json" 2>"$work/refused/checker" >/dev/null || true
    [[ "$(grep -c . "$work/refused/checker")" -ge 2 ]] || fail "the fixture no longer has several problems"
    diff <(sed 's/^/throng: /' "$work/refused/checker") "$work/refused/err" >&2 ||
        fail "throng window did not give the checker's lines"
}

CHECKS=(check_scene_handover check_store_saved check_run_started check_swipe_seen check_crowd_moved
        check_popup_open check_popup_on_screen check_refused_layout)

# ---- the runs -------------------------------------------------------------------------------

start_window play
press_start
# A drag to the right across the middle of the screen, in steps as a finger moves.
xdotool mousemove --window "$window" 200 500 mousedown 1
for x in 230 260 290 320 350; do
    sleep 0.05
    xdotool mousemove --window "$window" "$x" 500
done
xdotool mouseup 1
# Members hop to the right half as the drag goes; let them land before the dump.
sleep 1
close_window

start_window popup --layout "$root/tests/fixtures/short_lose.json"
press_start
wait_for_popup
close_window

mkdir -p "$work/refused"
status=0
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 20 "$binary" window --data-dir "$work/refused/data" \
    --dump "$work/refused/dump.json" --layout "$root/tests/fixtures/levels/empty.json" \
    >"$work/refused/out" 2>"$work/refused/err" || status=$?
echo "$status" >"$work/refused/status"

for check in "${CHECKS[@]}"; do
    "$check"
    echo "window e2e: $check passed"
done
echo "window e2e: all ${#CHECKS[@]} checks passed"
