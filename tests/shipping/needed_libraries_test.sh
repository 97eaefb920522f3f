#!/usr/bin/env bash
# Each shipped binary records only the shared libraries it uses (readelf -d,
# its NEEDED entries): none of the audio codecs (FLAC, Vorbis, Ogg) nor ALSA,
# which come with JUCE modules a MIDI sequencer never reaches; the JACK
# program needs libjack, the plug-ins do not.
#   needed_libraries_test.sh PROGRAM PLUGIN_SO...
set -euo pipefail
program="$1"
shift

forbidden='^lib(FLAC|vorbis|vorbisenc|vorbisfile|ogg|asound)\.so'
status=0

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

for binary in "$program" "$@"; do
    [ -f "$binary" ] || { echo "FAIL: missing $binary" >&2; exit 1; }
    libs="$(needed "$binary")"
    echo "== $(basename "$binary"): $(echo $libs)"

    if bad="$(grep -E "$forbidden" <<<"$libs")"; then
        echo "FAIL: $(basename "$binary") needs $(echo $bad), which it never uses" >&2
        status=1
    fi

    if [ "$binary" = "$program" ]; then
        grep -q '^libjack\.so' <<<"$libs" || { echo "FAIL: the program does not need libjack" >&2; status=1; }
    elif grep -q '^libjack\.so' <<<"$libs"; then
        echo "FAIL: $(basename "$binary") needs libjack" >&2
        status=1
    fi
done

[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
