#!/bin/sh
# Prints the tables of docs/performance.md from one run: this tree's benchmarks beside the
# same benchmarks built from an earlier commit (default: where this branch left main) and
# beside the peers they are measured against, as ratios.
#
#   bench/compare.sh [BASE_COMMIT]        RUNS=3 JOBS=3 FILTER=regex to change the defaults
#
# BASE_BENCH=path/to/throng_bench takes an executable already built from the base instead.
#
# Both builds are RelWithDebInfo (the `default` preset); the earlier commit is checked out in a
# worktree under build/compare/ and built there once, then only rebuilt when it changes. The
# two executables take turns, RUNS times each, and each figure is the best of its runs, so
# a burst of load on a shared machine hits both alike.
set -eu

cd "$(dirname "$0")/.."
root=$(pwd)
base=${1:-$(git merge-base HEAD main)}
runs=${RUNS:-3}
jobs=${JOBS:-3}
filter=${FILTER:-.}
out="$root/build/compare"
mkdir -p "$out"

base_tree="$out/base"
base_exe=${BASE_BENCH:-$base_tree/build/default/bench/throng_bench}
if [ -z "${BASE_BENCH:-}" ]; then
    if [ ! -d "$base_tree" ]; then
        git worktree add --detach "$base_tree" "$base" >/dev/null
    else
        git -C "$base_tree" checkout -q --detach "$base"
    fi
    echo "base:      $(git -C "$base_tree" rev-parse --short HEAD)"
else
    echo "base:      $base_exe"
fi
echo "this tree: $(git rev-parse --short HEAD)$(git diff --quiet HEAD || echo ' (with changes)')"
echo "machine:   $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

(cmake --preset default >/dev/null && cmake --build --preset default -j"$jobs" --target throng_bench >/dev/null)
if [ -z "${BASE_BENCH:-}" ]; then
    (cd "$base_tree" && cmake --preset default >/dev/null && cmake --build --preset default -j"$jobs" --target throng_bench >/dev/null)
fi

i=1
while [ "$i" -le "$runs" ]; do
    for side in new base; do
        if [ "$side" = new ]; then exe="$root/build/default/bench/throng_bench"; else exe="$base_exe"; fi
        "$exe" --benchmark_filter="$filter" --benchmark_min_time=0.01 --benchmark_format=json \
            --benchmark_out="$out/$side-$i.json" --benchmark_out_format=json >/dev/null 2>&1
    done
    i=$((i + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$out" "$runs" <<'EOF'
import json, re, sys

out, runs = sys.argv[1], int(sys.argv[2])

def load(side):
    best = {}
    for i in range(1, runs + 1):
        try:
            data = json.load(open(f"{out}/{side}-{i}.json"))
        except (OSError, ValueError):
            continue
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate" or "mean_us" not in b:
                continue
            name = re.sub(r"/real_time$", "", b["name"])
            if name not in best or b["mean_us"] < best[name]["mean_us"]:
                best[name] = b
    return best

new, base = load("new"), load("base")

def ms(b):
    return f"{b['mean_us'] / 1000:.2f} ms" if b else "—"

def us(b, key="us_per_obj"):
    return f"{b[key]:.3f}" if b and key in b else "—"

def ratio(slow, fast):
    return f"{slow['mean_us'] / fast['mean_us']:.2f}×" if slow and fast else "—"

def same(a, b):
    if not a or not b:
        return "—"
    if a["iterations"] != b["iterations"]:
        return "other iterations"  # the checksums sum over the iterations
    return "same" if abs(a["checksum"] - b["checksum"]) <= 1e-6 * max(1.0, abs(a["checksum"])) else "DIFFERS"

def table(title, head, rows):
    if not rows:
        return
    print(f"\n{title}\n")
    print("| " + " | ".join(head) + " |")
    print("|" + "---|" * len(head))
    for r in rows:
        print("| " + " | ".join(r) + " |")

rows = []
for layers, members in [(0, 2000), (1, 250), (1, 500), (1, 1000), (1, 2000), (1, 4000), (1, 8000)]:
    key = f"BM_RunFrame/members:{members}/enemies:300/layers:{layers}"
    n, b = new.get(key), base.get(key)
    if not n and not b:
        continue
    per = (lambda x: f"{x['mean_us'] / members:.2f}" if x else "—")
    rows.append([f"{members:,}" + ("" if layers else ", no layer matrix"), ms(n), f"{n['p95_us'] / 1000:.2f} ms" if n else "—",
                 per(n), f"{n['allocs_per_frame']:.3f}" if n else "—", ms(b), per(b), ratio(b, n), same(n, b)])
table("(a) run, 300 enemies, `World::Step` per frame",
      ["members", "ours", "p95", "µs per member", "allocs / frame", "base", "base µs per member", "base / ours", "checksum"], rows)

rows = []
for key, what in [("BM_GateAdds1000/warm:0", "cold pool"), ("BM_GateAdds1000/warm:1", "warm pool"),
                  ("BM_SquadFight/500/68", "(c) squad fight, 500 vs 68")]:
    n, b = new.get(key), base.get(key)
    if not n and not b:
        continue
    gate = (lambda x: f"{x['gate_frame_us'] / 1000:.2f} ms" if x and "gate_frame_us" in x else "—")
    rows.append([what, ms(n), gate(n), f"{n['allocs_per_frame']:.3f}" if n else "—", ms(b), gate(b), ratio(b, n), same(n, b)])
table("(b) gate x2 adding 1,000 members and (c) the squad fight",
      ["benchmark", "ours (mean)", "gate frame", "allocs / frame", "base (mean)", "base gate frame", "base / ours", "checksum"], rows)

def peers_table(bench, title, found):
    rows = []
    for n_ in [500, 1000, 2000, 4000]:
        o, bt, b2 = (new.get(f"{bench}/{k}/{n_}") for k in ("ours", "btDbvt", "b2DynamicTree"))
        ob = base.get(f"{bench}/ours/{n_}")
        if not o:
            continue
        # A run of other iterations cannot be compared: say so rather than that it differs.
        checks = {same(o, bt), same(o, b2)}
        verdict = "same" if checks == {"same"} else "DIFFERS" if "DIFFERS" in checks else "other iterations"
        rows.append([f"{n_:,}", ms(o), ms(bt), ms(b2), ratio(bt, o), ratio(b2, o), ms(ob), ratio(ob, o), verdict])
    table(title, ["N", "ours", "btDbvt", "b2DynamicTree", "vs Bullet", "vs Box2D", "base", "base / ours", found], rows)

peers_table("BM_TriggerVolley", "(d) trigger volleys, one physics step (N members, 5N bullets, N/20 enemies, 20 obstacles)", "hits")
peers_table("BM_TriggerBroadphase", "(d) the broadphase alone: the pairs of a shooter and a target whose swept bounds overlap", "pairs")

rows = []
for n_ in [500, 1000, 2000, 4000]:
    o = new.get(f"BM_Steering_Ours/{n_}")
    d0 = new.get(f"BM_Steering_DetourCrowd/n:{n_}/avoid:0")
    d1 = new.get(f"BM_Steering_DetourCrowd/n:{n_}/avoid:1")
    ob = base.get(f"BM_Steering_Ours/{n_}")
    if not o:
        continue
    rows.append([f"{n_:,}", us(o), us(d0), us(d1), ratio(d0, o), us(ob), ratio(ob, o), same(o, ob)])
table("(e) steering N members after one circling target, µs per member per frame",
      ["N", "ours", "DetourCrowd", "DetourCrowd + avoidance", "vs DetourCrowd", "base", "base / ours", "checksum"], rows)
EOF
