#!/bin/sh
# Instructions per qnFrame, counted by callgrind: a figure that does not
# move with the machine's load. Needs an X display (DISPLAY set).
# Usage: bench/callgrind_frame.sh BOXES [FRAMES] [extra bench_frame options]
# Prints the instructions of the whole frame (engine and OpenGL driver) and
# those of the engine's own code, per frame and per box.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
boxes=$1; frames=${2:-3}; shift; [ $# -gt 0 ] && shift
out=$(mktemp /tmp/callgrind-frame.XXXXXX)
# One rasteriser thread: the driver's work then happens on the collected thread.
LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
    "$root/build/bench/bench_frame" --boxes "$boxes" --frames "$frames" --warmup 2 "$@" >/dev/null 2>&1
total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
engine=$(callgrind_annotate --inclusive=no --threshold=100 "$out" 2>/dev/null |
    awk '/bench_frame\]$/ {gsub(",", "", $1); s += $1} END {print s + 0}')
rm -f "$out"
awk -v t="$total" -v e="$engine" -v f="$frames" -v b="$boxes" 'BEGIN {
    printf "%d boxes %s: %.0f instructions per frame (%.0f per box); engine code alone %.0f per frame (%.0f per box)\n",
        b, ENVIRON["PARTS_LABEL"], t / f, (b ? t / f / b : 0), e / f, (b ? e / f / b : 0) }'
