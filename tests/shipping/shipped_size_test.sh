#!/usr/bin/env bash
# The shipped binaries stay lean: each format's library, stripped as the
# package and `cmake --install --strip` strip it, is at most 7 MB
# (7,000,000 bytes). The linker drops what the plug-in never reaches (about
# 3 MB of JUCE's modules) and the embedded text faces are subsets (2.3 MB
# less; the typeface test checks that on its own).
#   shipped_size_test.sh STRIP VST2_SO VST3_SO LV2_SO
set -euo pipefail
strip_tool="$1"
shift
limit=7000000

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
for so in "$@"; do
    [ -f "$so" ] || { echo "FAIL: missing $so" >&2; exit 1; }
    "$strip_tool" --strip-unneeded -o "$work/stripped.so" "$so"
    size=$(stat -c %s "$work/stripped.so")
    echo "$so: $size bytes stripped ($(stat -c %s "$so") as built)"
    if [ "$size" -gt "$limit" ]; then
        echo "FAIL: $so is $size bytes stripped, more than $limit" >&2
        status=1
    fi
done
exit $status
