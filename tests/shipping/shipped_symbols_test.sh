#!/usr/bin/env bash
# What ships carries only the plug-in: no JUCE plug-in hosting (VST3 and LV2
# hosting, and the lilv library the LV2 hosting brings) in the VST 2, VST3 or
# LV2 binary. The headless host, which does carry hosting, shows that the
# check finds those symbols where they are.
#   shipped_symbols_test.sh NM QVHOST VST2_SO VST3_SO LV2_SO
set -euo pipefail
nm_tool="$1" qvhost="$2"
shift 2

hosting='juce::VST3PluginFormat|juce::LV2PluginFormat|juce::VST3PluginInstance|juce::lv2_host::|lilv_world_new|lilv_plugin_instantiate'

symbols() { { "$nm_tool" -C "$1" 2>/dev/null || true; "$nm_tool" -C -D "$1" 2>/dev/null || true; }; }

in_host=$(symbols "$qvhost" | grep -cE "$hosting" || true)
echo "headless host: $in_host hosting symbols"
[ "$in_host" -gt 0 ] || { echo "FAIL: the check finds no hosting symbols in the headless host" >&2; exit 1; }

status=0
for so in "$@"; do
    [ -f "$so" ] || { echo "FAIL: missing $so" >&2; exit 1; }
    found=$(symbols "$so" | grep -E "$hosting" || true)
    echo "$so: $(stat -c %s "$so") bytes, $(grep -c . <<<"$found" || true) hosting symbols"
    if [ -n "$found" ]; then
        head -n 5 <<<"$found" >&2
        status=1
    fi
done
exit $status
