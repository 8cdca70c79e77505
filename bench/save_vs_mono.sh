#!/usr/bin/env bash
# The save-record round trip (encode, Base64, decode) of our codec beside Mono's BinaryFormatter, in
# the same run, with the ratio per record. Needs a built tree and Mono (mono-mcs, mono-runtime).
#   bench/save_vs_mono.sh [ITERATIONS] [ROUNDS]   (RUTMARK_BUILD_DIR picks the build folder; default build/)
# RUTMARK_BASELINE=path/to/an/older/rutmark adds that build's figures to the same run, for a before
# and after.
# Each side runs ROUNDS times (default 3), alternating, and the best time per record counts: on a busy
# machine the fastest round is the one least disturbed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RUTMARK_BUILD_DIR:-$ROOT/build}"
N="${1:-20000}"
ROUNDS="${2:-3}"
command -v mcs >/dev/null && command -v mono >/dev/null || { echo "needs Mono: apt-get install mono-mcs mono-runtime" >&2; exit 1; }
[ -x "$BUILD/rutmark" ] || { echo "no $BUILD/rutmark: build first" >&2; exit 1; }
BASELINE="${RUTMARK_BASELINE:-}"
[ -z "$BASELINE" ] || [ -x "$BASELINE" ] || { echo "no $BASELINE" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mcs -nologo -target:library -out:"$tmp/Assembly-CSharp.dll" "$ROOT/tests/game/data/mono/Records.cs"
mcs -nologo -optimize+ -r:"$tmp/Assembly-CSharp.dll" -out:"$tmp/SaveBench.exe" "$ROOT/bench/mono/SaveBench.cs"

for ((r = 0; r < ROUNDS; r++)); do
  "$BUILD/rutmark" save bench --iterations "$N" >>"$tmp/ours.jsonl"
  [ -z "$BASELINE" ] || "$BASELINE" save bench --iterations "$N" >>"$tmp/baseline.jsonl"
  (cd "$tmp" && mono SaveBench.exe "$N") >>"$tmp/mono.jsonl"
done

touch "$tmp/baseline.jsonl"
python3 - "$tmp/ours.jsonl" "$tmp/mono.jsonl" "$tmp/baseline.jsonl" "$N" "$ROUNDS" <<'PY'
import json, sys
def best(path):
    out = {}
    for j in map(json.loads, open(path)):
        out[j["record"]] = min(out.get(j["record"], float("inf")), j["us_per_roundtrip"])
    return out
ours, mono, base = best(sys.argv[1]), best(sys.argv[2]), best(sys.argv[3])
print(f"round trip of each save record, {sys.argv[4]} iterations, best of {sys.argv[5]} rounds (microseconds)")
extra = f"{'baseline':>10}{'ratio':>9}" if base else ""
print(f"{'record':<18}{'rutmark':>10}{'mono':>10}{'ratio':>9}{extra}")
ratios, baseRatios = [], []
for name, us in ours.items():
    m = mono[name]
    ratios.append(m / us)
    line = f"{name:<18}{us:>10.3f}{m:>10.3f}{m / us:>8.1f}x"
    if base:
        baseRatios.append(m / base[name])
        line += f"{base[name]:>10.3f}{m / base[name]:>8.1f}x"
    print(line)
def median(v):
    return sorted(v)[len(v) // 2]
tail = f"{'':>10}{median(baseRatios):>8.1f}x" if base else ""
print(f"{'median':<38}{median(ratios):>8.1f}x{tail}")
PY
