#!/usr/bin/env bash
# Plays the same seeded bot drive with two builds and compares what they print.
#   tests/transcripts/compare.sh OLD_BIN OLD_CONTENT NEW_BIN NEW_CONTENT [SCENE...]
# Each run gets a fresh data folder. Only the wall_seconds field of the closing summary line may
# differ; the first other difference is shown and the script fails.
set -euo pipefail

if [ $# -lt 4 ]; then
    echo "usage: $0 OLD_BIN OLD_CONTENT NEW_BIN NEW_CONTENT [SCENE...]" >&2
    exit 2
fi
old_bin=$1 old_content=$2 new_bin=$3 new_content=$4
shift 4
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(Map_02 Mud_Valley)
seconds=${TRANSCRIPT_SECONDS:-300}
seed=${TRANSCRIPT_SEED:-7}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME BIN CONTENT SCENE: the transcript in $work/NAME.txt, the exit status in $work/NAME.status
run() {
    local name=$1 bin=$2 content=$3 scene=$4 data
    data=$(mktemp -d "$work/data.XXXXXX")
    local status=0
    RUTMARK_CONTENT=$content "$bin" --headless --scene "$scene" --bot --seconds "$seconds" --seed "$seed" \
        --data-dir "$data" >"$work/$name.raw" 2>&1 || status=$?
    echo "$status" >"$work/$name.status"
    # The summary is the last line; the wall clock is the one thing two runs never share.
    sed -E '$ s/"wall_seconds":[-+0-9.eE]+,?//' "$work/$name.raw" >"$work/$name.txt"
}

failed=0
for scene in "${scenes[@]}"; do
    run old "$old_bin" "$old_content" "$scene" &
    run new "$new_bin" "$new_content" "$scene" &
    wait
    lines=$(wc -l <"$work/new.txt")
    if ! cmp -s "$work/old.txt" "$work/new.txt"; then
        failed=1
        line=1
        if [ -s "$work/old.txt" ] && [ -s "$work/new.txt" ]; then
            line=$(awk 'NR == FNR { a[FNR] = $0; n = FNR; next }
                        FNR > n || a[FNR] != $0 { print FNR; found = 1; exit }
                        END { if (!found) print FNR + 1 }' "$work/old.txt" "$work/new.txt")
        fi
        shown() { [ "$(wc -l <"$1")" -ge "$line" ] && sed -n "${line}p" "$1" || echo "(the transcript has ended)"; }
        echo "$scene: the transcripts differ from line $line on"
        echo "  old: $(shown "$work/old.txt")"
        echo "  new: $(shown "$work/new.txt")"
        break
    fi
    if [ "$(cat "$work/old.status")" != "$(cat "$work/new.status")" ]; then
        failed=1
        echo "$scene: exit status $(cat "$work/old.status") before, $(cat "$work/new.status") now"
        break
    fi
    echo "$scene: $lines lines, the same ($(tail -n 1 "$work/new.txt"))"
done
exit $failed
