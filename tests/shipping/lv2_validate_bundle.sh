#!/usr/bin/env bash
# Validates every Turtle file of the built LV2 bundle against the LV2
# schema files installed on the machine (lv2_validate, from lv2-dev and
# sordi). Any error fails; warnings are shown.
#   lv2_validate_bundle.sh BUNDLE_DIR
set -euo pipefail
bundle="$1"

shopt -s nullglob
files=("$bundle"/*.ttl)
[ ${#files[@]} -gt 0 ] || { echo "no Turtle files in $bundle" >&2; exit 1; }

status=0
output="$(lv2_validate "${files[@]}" 2>&1)" || status=$?
echo "$output"

if [ "$status" -ne 0 ] || grep -q '^error:' <<<"$output"; then
    echo "lv2_validate found errors in $bundle" >&2
    exit 1
fi
# sord_validate ends with "Found N errors among ..." even when N is 0.
grep -q '^Found 0 errors' <<<"$output"
