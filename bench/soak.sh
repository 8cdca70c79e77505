#!/usr/bin/env bash
# Soak run: every map for an hour of game time with the driving bot, on the AddressSanitizer and
# UndefinedBehaviorSanitizer build, all maps at once (one core each). Per map it reports the wall time,
# the bot's respawns, the peak and the final resident memory, the exit status and every error line
# (the game's console errors and exceptions, and whatever the sanitizers report).
#   bench/soak.sh [GAME_SECONDS] [MAP...]     (default 3600 and every map of content/maps/maps.json)
# RUTMARK_BUILD_DIR picks the build (default build-asan/; configure and build it with the asan preset).
# The transcripts stay in the folder the report names.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RUTMARK_BUILD_DIR:-$ROOT/build-asan}"
SECONDS_OF_GAME="${1:-3600}"
shift || true
[ -x "$BUILD/rutmark" ] || { echo "no $BUILD/rutmark: cmake --preset asan && cmake --build --preset asan" >&2; exit 1; }
if [ "$#" -gt 0 ]; then
  maps=("$@")
else
  mapfile -t maps < <(python3 -c '
import json, sys
print("\n".join(k for k in json.load(open(sys.argv[1])) if not k.startswith("_")))' "$ROOT/content/maps/maps.json")
fi

out="$(mktemp -d /tmp/rutmark-soak.XXXXXX)"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# One map: the run in the background, its memory read once a second from /proc.
soak() {
  local map="$1" log="$out/$1.log" mem="$out/$1.mem"
  local start end pid rss hwm status
  mkdir -p "$out/$map-data"
  start=$(date +%s.%N)
  "$BUILD/rutmark" --headless --scene "$map" --seconds "$SECONDS_OF_GAME" --seed 1 --bot \
    --data-dir "$out/$map-data" >"$log" 2>&1 &
  pid=$!
  rss=0 hwm=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ -r "/proc/$pid/status" ]; then
      read -r r h < <(awk '/^VmRSS:/ {r=$2} /^VmHWM:/ {h=$2} END {print r+0, h+0}' "/proc/$pid/status" 2>/dev/null || echo "0 0")
      [ "${r:-0}" -gt 0 ] && rss=$r
      [ "${h:-0}" -gt "$hwm" ] && hwm=$h
    fi
    sleep 1
  done
  status=0
  wait "$pid" || status=$?
  end=$(date +%s.%N)
  echo "$start $end $rss $hwm $status" >"$mem"
}

for map in "${maps[@]}"; do soak "$map" & done
wait

echo "soak: ${SECONDS_OF_GAME} s of game time per map, bot, seed 1, $BUILD/rutmark (transcripts in $out)"
for map in "${maps[@]}"; do
  read -r start end rss hwm status <"$out/$map.mem"
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.0f", b - a}')
  bot=$(grep -o 'bot: drove .*' "$out/$map.log" | tail -1 || true)
  respawns=$(grep -c 'bot: respawn (' "$out/$map.log" || true)
  game=$(grep -o '"game_seconds":[0-9.]*' "$out/$map.log" | tail -1 | cut -d: -f2)
  printf '%-14s wall %5s s  game %s s  exit %s  respawns %s  peak RSS %d MiB  final RSS %d MiB\n' \
    "$map" "$wall" "${game:-?}" "$status" "$respawns" $((hwm / 1024)) $((rss / 1024))
  [ -n "$bot" ] && echo "               $bot"
  errors=$(grep -E '(^|\] )(error|exception): |ERROR: |runtime error: |SUMMARY: ' "$out/$map.log" || true)
  if [ -n "$errors" ]; then
    echo "               error lines: $(printf '%s\n' "$errors" | wc -l)"
    printf '%s\n' "$errors" | sed 's/^/                 /'
  else
    echo "               error lines: none"
  fi
done
