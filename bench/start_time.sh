#!/usr/bin/env bash
# Start-up time of velmora: from exec to its trace "show the mainframe", less
# the splash's two-second wait, against a minimal wx program that shows one
# frame, both started in this run under the same display. Prints both times
# and their ratio (the goal: under one second beyond the splash).
#
#   bench/start_time.sh [runs]      (default 5; needs DISPLAY, a built tree)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
RUNS="${1:-5}"
PROGRAM="$BUILD/bin/velmora"
PEER="$BUILD/bin/bench_minimal_frame"
SPLASH_MS=2000
for f in "$PROGRAM" "$PEER"; do
    [[ -x "$f" ]] || { echo "missing $f: build the tree first" >&2; exit 1; }
done
[[ -n "${DISPLAY:-}" ]] || { echo "no DISPLAY (start Xvfb)" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Milliseconds from exec until the program prints the trace; the program is
# then ended.
time_to_trace() {
    local home="$WORK/home.$RANDOM"
    mkdir -p "$home"/{config,data,cache,tmp} "$home/runtime"
    chmod 700 "$home/runtime"
    local fifo="$home/out"
    mkfifo "$fifo"
    local start end="" pid line
    start=$(date +%s%N)
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" VELMORA_AUDIO_DEVICE=null VELMORA_TRACE=1 \
        "$1" 2>"$fifo" >/dev/null &
    pid=$!
    while IFS= read -r line; do
        if [[ "$line" == "show the mainframe" ]]; then
            end=$(date +%s%N)
            break
        fi
    done <"$fifo"
    kill -TERM "$pid" 2>/dev/null || true
    cat "$fifo" >/dev/null 2>&1 || true
    wait "$pid" 2>/dev/null || true
    [[ -n "$end" ]] || { echo "$1 ended without the trace" >&2; exit 1; }
    echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

velmora_times=()
peer_times=()
for _ in $(seq "$RUNS"); do
    velmora_times+=("$(time_to_trace "$PROGRAM")")
    peer_times+=("$(time_to_trace "$PEER")")
done
velmora_ms=$(printf '%s\n' "${velmora_times[@]}" | median)
peer_ms=$(printf '%s\n' "${peer_times[@]}" | median)
beyond=$(( velmora_ms - SPLASH_MS ))
echo "velmora to the main window: ${velmora_ms} ms (median of $RUNS), ${beyond} ms beyond the splash"
echo "minimal wx frame:           ${peer_ms} ms"
awk -v a="$beyond" -v b="$peer_ms" 'BEGIN { printf "ratio (velmora beyond the splash / minimal frame): %.2f\n", (b > 0 ? a / b : 0) }'
if (( beyond < 1000 )); then echo "goal met: under one second beyond the splash"; else echo "goal missed: ${beyond} ms beyond the splash"; fi
