#!/usr/bin/env bash
# Load on the game web service, on this machine only: starts rutmark-service (SQLite, or PostgreSQL
# with --postgres CONNINFO), sends it bounded bursts and prints requests per second and latency.
#   bench/service_load.sh [REQUESTS] [CONNECTIONS] [--postgres CONNINFO]
# First our load generator (REQUESTS posts of all five kinds, every one checked against the store),
# then wrk for 5 s on /live.aspx when wrk is installed. RUTMARK_BUILD_DIR picks the build folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${RUTMARK_BUILD_DIR:-$ROOT/build}"
REQUESTS="${1:-20000}"
CONNECTIONS="${2:-64}"
STORE=()
if [ "${3:-}" = "--postgres" ]; then STORE=(--store postgres --postgres "${4:?connection string}"); fi
[ -x "$BUILD/rutmark-service" ] || { echo "no $BUILD/rutmark-service: build first" >&2; exit 1; }

tmp="$(mktemp -d)"
"$BUILD/rutmark-service" --data "$tmp/data" --port 0 "${STORE[@]}" >"$tmp/service.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 50); do grep -q listening "$tmp/service.log" && break; sleep 0.1; done
head -n 1 "$tmp/service.log"
port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$tmp/service.log")

summary() { python3 -c 'import json, sys, urllib.request; print(json.load(urllib.request.urlopen(sys.argv[1])))' \
  "http://127.0.0.1:$port/api/summary"; }

echo "== rutmark-service-load --requests $REQUESTS --connections $CONNECTIONS"
"$BUILD/rutmark-service-load" --port "$port" --requests "$REQUESTS" --connections "$CONNECTIONS"
echo "stored: $(summary)"

if command -v wrk >/dev/null; then
  cat >"$tmp/live.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
local n = 0
request = function()
  n = n + 1
  return wrk.format(nil, "/live.aspx", nil, "SCENE_NAME=Map_02&UGUID=wrk-" .. n)
end
LUA
  echo "== wrk -t4 -c$CONNECTIONS -d5s --latency (POST /live.aspx)"
  wrk -t4 -c"$CONNECTIONS" -d5s --latency -s "$tmp/live.lua" "http://127.0.0.1:$port" | grep -E "Latency|50%|99%|requests in|Requests/sec|Non-2xx|Socket errors"
  echo "stored: $(summary)"
else
  echo "(wrk is not installed: apt-get install wrk)"
fi
