#!/usr/bin/env bash
# Frame times with 100, 1,000 and 2,000 members running between gates, firing: the real window
# on a virtual X server (Xvfb, pressed by xdotool) and `throng shot`, each at the sizes asked.
# It builds nothing; it prints a Markdown table (docs/performance.md, "Frame times by crowd").
#
#   bench/frame_times.sh [BINARY]     default build/default/app/throng
#   CROWDS="100 1000 2000" SIZES="1080x1920 540x960" RUNS=3 bench/frame_times.sh
#
# With RUNS above 1 each row is the run of median mean frame time (a shared machine is noisy).
# Each crowd is a generated level (bench/crowd_layout.py): the first gate pair makes the crowd
# N, x1 gates follow. The window counts the frames from 10 s of game time (the crowd has been
# N for a few seconds) to 25 s; the shot draws the moment at 12 s 30 times. Timing depends on
# the machine and its load, so the script prints both. Sizes are window points on a 1080x1920
# virtual screen, so none may be larger.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
binary="$(realpath "${1:-$root/build/default/app/throng}")"
crowds="${CROWDS:-100 1000 2000}"
sizes="${SIZES:-1080x1920 540x960}"
runs="${RUNS:-1}"

fail() {
    echo "frame_times: $*" >&2
    exit 1
}

if [[ -z "${THRONG_FRAMES_INSIDE:-}" ]]; then
    for tool in xvfb-run xauth xdotool python3; do
        command -v "$tool" >/dev/null || fail "needs $tool (scripts/setup installs it)"
    done
    [[ -x "$binary" ]] || fail "no binary at $binary (build first: cmake --build --preset default)"
    # A bad option only prints the usage: no window opens.
    usage="$("$binary" window --no-such-option 2>&1 || true)"
    [[ "$usage" == *"--layout FILE"* ]] || fail "this throng window takes no --layout FILE"
    export THRONG_FRAMES_INSIDE=1
    exec xvfb-run -a -s "-screen 0 1080x1920x24" "${BASH_SOURCE[0]}" "$binary"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/throng-frames-XXXXXX")"
pid=""
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

start_at=4          # game seconds: the start button is pressed (shot: by the input file)
shot_at=12          # the moment the shot draws
stats_after=10      # the window counts frames from here ...
window_seconds=25   # ... to here
echo '[{"t": '"$start_at"', "type": "click", "target": "ButtonStart"}]' >"$work/start.json"

# Prints the value of a Python expression over a dump (bound to `d`).
dump_query() {
    python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(eval(sys.argv[2]))' "$1" "$2"
}

# Stops with a message unless the dump shows a started run with exactly `n` members.
check_crowd() {
    local dump="$1" n="$2" where="$3"
    [[ "$(dump_query "$dump" 'd["game"].get("isStart")')" == True ]] || fail "$where: the run never started"
    local members
    members="$(dump_query "$dump" 'd["game"].get("listChars")')"
    [[ "$members" == "$n" ]] || fail "$where: the crowd was $members, not $n"
}

rows=()

measure_shot() {
    local n="$1" size="$2" layout="$3" line
    SDL_VIDEODRIVER=offscreen "$binary" sim --layout "$layout" --input "$work/start.json" --seconds "$shot_at" \
        --dump "$work/shot.json" >/dev/null
    check_crowd "$work/shot.json" "$n" "shot of $n at $size"
    line="$(SDL_VIDEODRIVER=offscreen "$binary" shot --layout "$layout" --input "$work/start.json" --seconds "$shot_at" \
        --size "$size" --stats --out "$work/shot.png")"
    # shot: WxH, D draw calls, T triangles, render M ms a frame, p95 P ms (F frames per second; ...)
    python3 - "$line" <<'PY' >"$work/fields"
import re, sys
m = re.search(r"shot: (\S+), (\d+) draw calls, (\d+) triangles, render ([\d.]+) ms a frame, p95 ([\d.]+) ms", sys.argv[1])
if not m: sys.exit("frame_times: cannot read: " + sys.argv[1])
size, calls, tris, mean, p95 = m.groups()
mean, p95 = float(mean), float(p95)
parts = re.search(r"capture ([\d.]+) ms, issuing ([\d.]+) ms", sys.argv[1])
capture, issuing = (float(v) for v in parts.groups())
print(f"shot|{size}|{calls}|{tris}|{mean:.1f}|{p95:.1f}|{1000 / mean:.0f}|capture {capture:.1f} ms, issuing {issuing:.1f} ms")
PY
}

measure_window() {
    local n="$1" size="$2" layout="$3"
    local w="${size%x*}" h="${size#*x}" data="$work/data-$n-$size" dump="$work/window.json"
    env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$binary" window --size "$size" --layout "$layout" --data-dir "$data" \
        --seconds "$window_seconds" --stats-after "$stats_after" --dump "$dump" >"$work/out" 2>"$work/err" &
    pid=$!
    local window=""
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || { cat "$work/err" >&2; fail "throng window exited before opening a window"; }
        window="$(xdotool search --name '^Throng$' 2>/dev/null | head -n 1)" || true
        [[ -n "$window" ]] && break
        sleep 0.2
    done
    [[ -n "$window" ]] || fail "no window named Throng appeared within 20 s"
    # The loading screen takes about two seconds; the start button sits centred, 260 of the
    # canvas's 1920 units above the bottom.
    sleep "$start_at"
    xdotool mousemove --window "$window" $((w / 2)) $((h - 260 * h / 1920)) click 1
    local status=0
    timeout 600 tail --pid="$pid" -f /dev/null || true
    wait "$pid" || status=$?
    pid=""
    [[ "$status" -eq 0 ]] || { cat "$work/err" >&2; fail "throng window exited with status $status"; }
    check_crowd "$dump" "$n" "window of $n at $size"
    # window stats: F frames in S s, R frames per second (paced to P); work M ms mean, Q ms p95
    #   (U frames per second unpaced); last frame WxH, D draw calls, T triangles
    python3 - "$(grep '^window stats: ' "$work/out")" <<'PY' >"$work/fields"
import re, sys
m = re.search(r"([\d.]+) frames per second \(paced to ([\d.]+)\); work ([\d.]+) ms mean, ([\d.]+) ms p95 "
              r"\(([\d.]+) frames per second unpaced\); last frame (\S+), (\d+) draw calls, (\d+) triangles", sys.argv[1])
if not m: sys.exit("frame_times: cannot read: " + sys.argv[1])
fps, paced, mean, p95, unpaced, size, calls, tris = m.groups()
print(f"window|{size}|{calls}|{tris}|{float(mean):.1f}|{float(p95):.1f}|{float(fps):.0f}|"
      f"paced to {float(paced):.0f}, {float(unpaced):.0f} unpaced")
PY
}

machine() { echo "$(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')), $(uptime | sed 's/.*load/load/')"; }
started="$(machine)"
for n in $crowds; do
    layout="$work/crowd-$n.json"
    python3 "$here/crowd_layout.py" "$n" "$layout"
    for size in $sizes; do
        for what in window shot; do
            : >"$work/all"
            for run in $(seq 1 "$runs"); do
                echo "frame_times: $what, $n members, $size, run $run of $runs" >&2
                "measure_$what" "$n" "$size" "$layout"
                cat "$work/fields" >>"$work/all"
            done
            # The run of median mean time (field 5).
            IFS='|' read -r kind drawn calls tris mean p95 fps notes < <(sort -t'|' -k5,5g "$work/all" | sed -n "$(((runs + 1) / 2))p")
            rows+=("| $kind | $n | ${drawn/x/×} | $calls | $tris | $mean | $p95 | $fps | $notes |")
        done
    done
done

echo "start: $started"
echo "end:   $(machine)"
echo

echo "| where | members | pixels | draw calls | triangles | mean ms | p95 ms | frames per second | notes |"
echo "|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
