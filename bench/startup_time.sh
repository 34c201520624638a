#!/bin/sh
# How long the game takes from its start to a window on the screen, with the
# score book beside it and without: ROUNDS alternating starts of each (the
# book is opened on a thread of its own, so the two should not differ).
# Needs an X display (DISPLAY) and xdotool; run from the repository root
# after scripts/build:
#   bench/startup_time.sh [ROUNDS]
set -eu
rounds=${1:-10}
run=$(pwd)/build/run
for what in with without; do
    dir=$(mktemp -d "/tmp/startup-$what.XXXXXX")
    for f in "$run"/*; do
        case $(basename "$f") in rowdrop*|settings|keybinds|rd) ;; *) ln -s "$f" "$dir/" ;; esac
    done
    mkdir "$dir/rd"
    for f in "$run"/rd/*; do
        [ "$what" = without ] && [ "$(basename "$f")" = scores.book ] && continue
        ln -s "$f" "$dir/rd/"
    done
    eval "dir_$what=$dir"
done
start_once() {
    cd "$1"
    t0=$(date +%s.%N)
    "$run/rowdrop" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
    t1=$(date +%s.%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    rm -f settings keybinds
    echo "$t1 - $t0" | bc
}
with=""; without=""
i=0
while [ $i -lt "$rounds" ]; do
    with="$with $(start_once "$dir_with")"
    without="$without $(start_once "$dir_without")"
    i=$((i + 1))
done
median() { printf '%s\n' $1 | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mw=$(median "$with"); mo=$(median "$without")
echo "to a window, median of $rounds: with the book $mw s, without $mo s (ratio $(echo "scale=3; $mw / $mo" | bc))"
rm -rf "$dir_with" "$dir_without"
