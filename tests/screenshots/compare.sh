#!/usr/bin/env bash
# Takes the same screenshots with two builds of the game, under a private Xvfb, and compares them
# scene by scene: the largest channel difference and the share of pixels differing by more than
# rounding. Fails when a scene differs beyond that.
#
#   tests/screenshots/compare.sh BEFORE_BINARY BEFORE_CONTENT [AFTER_BINARY [AFTER_CONTENT]]
#
# AFTER defaults to this checkout's build/rutmark and content/. Given the same build twice it checks
# that the pictures are reproducible. Exit status 0 when every scene matches, 1 when one differs, 2 for
# a binary or picture that cannot be used, 77 without Xvfb. Settings from the environment:
#   SCENES       scenes to take (default "Main Map_02 Mud_Valley")
#   RUN_SECONDS  simulated seconds before the picture (default 4)
#   SIZE         picture size (default 1280x720)
#   SEED         the game's seed (default 1)
#   TOLERANCE    channel difference that still counts as rounding (default 2)
#   MAX_SHARE    percent of pixels that may differ by more (default 0)
#   DIFF         the picture comparer (default build/tests/screenshots/rutmark_image_diff)
#   OUT          where the pictures go (default a temporary folder, removed when all match)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ $# -lt 2 ] || [ $# -gt 4 ]; then
    sed -n '2,18p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
before_bin=$1
before_content=$2
after_bin=${3:-$root/build/rutmark}
after_content=${4:-$root/content}
scenes=${SCENES:-Main Map_02 Mud_Valley}
seconds=${RUN_SECONDS:-4}
size=${SIZE:-1280x720}
seed=${SEED:-1}
tolerance=${TOLERANCE:-2}
max_share=${MAX_SHARE:-0}
diff_tool=${DIFF:-$root/build/tests/screenshots/rutmark_image_diff}
out=${OUT:-}
keep=1
[ -n "$out" ] || { out=$(mktemp -d /tmp/rutmark-screens.XXXXXX); keep=0; }

for f in "$before_bin" "$after_bin" "$diff_tool"; do
    [ -x "$f" ] || { echo "compare.sh: $f is not an executable" >&2; exit 2; }
done
for d in "$before_content" "$after_content"; do
    [ -d "$d" ] || { echo "compare.sh: $d is not a content folder" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "compare.sh: Xvfb is not installed (Debian package xvfb)" >&2; exit 77; }
mkdir -p "$out"

# A display of our own: Xvfb picks a free number and writes it to the file.
displayfile="$out/display"
: >"$displayfile"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "compare.sh: Xvfb did not start" >&2; exit 2; }
    sleep 0.1
done
[ -s "$displayfile" ] || { echo "compare.sh: Xvfb did not report its display" >&2; exit 2; }
display=:$(tr -d '[:space:]' <"$displayfile")

shoot() {  # label binary content scene
    local file="$out/$1-$4.png"
    rm -rf "$out/$1-$4-data"
    if ! RUTMARK_CONTENT=$3 DISPLAY=$display "$2" --screenshot "$file" --scene "$4" --seconds "$seconds" \
        --size "$size" --seed "$seed" --data-dir "$out/$1-$4-data" >"$out/$1-$4.log" 2>&1; then
        echo "compare.sh: $2 could not take $4 (see $out/$1-$4.log)" >&2
        exit 2
    fi
}

failed=0
for scene in $scenes; do
    shoot before "$before_bin" "$before_content" "$scene"
    shoot after "$after_bin" "$after_content" "$scene"
    set +e
    line=$("$diff_tool" "$out/before-$scene.png" "$out/after-$scene.png" --tolerance "$tolerance" --max-share "$max_share")
    status=$?
    set -e
    [ -n "$line" ] && echo "$scene: $line"
    [ $status -eq 1 ] && echo "$scene: differs beyond rounding"
    [ $status -gt $failed ] && failed=$status
done
if [ $failed -eq 0 ] && [ $keep -eq 0 ]; then
    rm -rf "$out"
else
    echo "pictures in $out"
fi
exit $failed
