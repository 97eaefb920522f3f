#!/usr/bin/env bash
# Instructions per 256-sample block inside the VST 2 process callback, counted
# by callgrind (not a CI test): exact where the CPU-time benchmark is noisy.
# Runs qvkrt_plugin_cost's scenarios once each under
# `valgrind --tool=callgrind --toggle-collect=` the wrapper's process callback,
# for the sequencer built here (or another build's VST 2 library, an older one
# say) and the do-nothing plug-in.
#
# The check for work left to the message thread ends at its first pending
# item, and what is pending depends on how far the plug-in's message thread has
# got: its share (hasMessageThreadWork and the wake-up it may post) is shown
# apart, and the figure without it is the one to compare. The rest still
# varies a little from run to run with the other threads (by some 30
# instructions), so each figure is the median of RUNS runs.
#   bench/callgrind_cost.sh [SECONDS (10)] [SEQUENCER_VST2_LIBRARY] [RUNS (5)]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10}"
sequencer="${2:-$root/build/QVKRT_free_artefacts/Release/VST/libQV-KRT_free.so}"
runs="${3:-5}"
bench="$root/build/bench/qvkrt_plugin_cost"
[ -x "$bench" ] || { echo "no $bench (build it first: scripts/build)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
blocks=$(( seconds * 48000 / 256 ))

# Prints "total check" in instructions per block for one run.
count() {
    local out="$work/callgrind.out"
    valgrind --tool=callgrind --callgrind-out-file="$out" \
        '--toggle-collect=JuceVSTWrapper::processReplacingCB*' \
        "$bench" --only "$1" --seconds "$seconds" "${@:2}" >/dev/null 2>"$work/valgrind.log"
    callgrind_annotate --threshold=100 --inclusive=yes "$out" 2>/dev/null | awk -v n="$blocks" '
        / PROGRAM TOTALS/                          { gsub(",", "", $1); total = $1 }
        /DararAudioProcessor::hasMessageThreadWork|MessageWorkWatcher::requestCheck/ { gsub(",", "", $1); check += $1 }
        END { printf "%.0f %.0f\n", total / n, check / n }'
}

# The median of the runs' "total check without" lines, field by field.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf "instructions per block, %s s of audio per scenario, median of %s runs\n" "$seconds" "$runs"
printf "%-10s %12s %14s %12s %8s\n" scenario sequencer "without check" do-nothing ratio
for s in default size8 stopped waiting keyup; do
    rows=()
    for ((r = 0; r < runs; ++r)); do
        rows+=("$(count "$s" --plugin sequencer --sequencer "$sequencer")")
    done
    total=$(printf "%s\n" "${rows[@]}" | awk '{ print $1 }' | median)
    without=$(printf "%s\n" "${rows[@]}" | awk '{ print $1 - $2 }' | median)
    read -r null _ < <(count "$s" --plugin null)
    awk -v s="$s" -v t="$total" -v w="$without" -v z="$null" \
        'BEGIN { printf "%-10s %12d %14d %12d %8.2f\n", s, t, w, z, w / z }'
done
