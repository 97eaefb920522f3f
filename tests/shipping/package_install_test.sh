#!/usr/bin/env bash
# Builds the Debian package from this build tree with CPack, unpacks it into
# a temporary root (dpkg-deb -x) and plays the default pattern through each of
# the three formats from there in the headless host: every format must play
# exactly what the same format from the build tree plays.
#   package_install_test.sh BUILD_DIR QVHOST VST2_FILE VST3_BUNDLE LV2_BUNDLE VERSION
set -euo pipefail
build_dir="$1" qvhost="$2" built_vst2="$3" built_vst3="$4" built_lv2="$5" version="$6"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The host and the plug-ins never see the real user's files.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"

fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build_dir" && cpack -G DEB -B "$work/out" --config CPackConfig.cmake >"$work/cpack.log" 2>&1) \
    || { cat "$work/cpack.log"; fail "cpack failed"; }

deb="$work/out/qv-krt-free_${version}_amd64.deb"
[ -f "$deb" ] || { ls -l "$work/out"; fail "no $(basename "$deb")"; }

echo "== package fields"
dpkg-deb -f "$deb" Package Version Architecture Depends Section
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libstdc++6 libfreetype6; do
    grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"
# Only what the programs use: JACK for qv-krt-free, no audio codecs, no ALSA.
grep -q "\blibjack" <<<"$depends" || fail "Depends lacks JACK: $depends"
! grep -Eq "\b(libflac|libvorbis|libogg|libasound)" <<<"$depends" || fail "Depends names libraries nothing uses: $depends"

echo "== contents"
dpkg-deb -c "$deb" | awk '{print $6}'
root="$work/root"
dpkg-deb -x "$deb" "$root"

vst2="$root/usr/lib/vst/QV-KRT_free.so"
vst3="$root/usr/lib/vst3/QV-KRT_free.vst3"
lv2="$root/usr/lib/lv2/QV-KRT_free.lv2"
doc="$root/usr/share/doc/qv-krt-free"
for f in "$vst2" "$vst3/Contents/x86_64-linux/QV-KRT_free.so" "$lv2/manifest.ttl" "$lv2/dsp.ttl" \
         "$lv2/libQV-KRT_free.so" "$doc/manual.html" "$doc/copyright"; do
    [ -f "$f" ] || fail "missing ${f#"$root"}"
done
grep -q "^License: GPL-3+" "$doc/copyright" || fail "the copyright file does not give the licence"
[ -f "$doc/changelog.gz" ] || fail "missing /usr/share/doc/qv-krt-free/changelog.gz"
# The JACK program, its desktop entry and its icon.
for f in "$root/usr/bin/qv-krt-free" "$root/usr/share/applications/qv-krt-free.desktop" \
         "$root/usr/share/icons/hicolor/scalable/apps/qv-krt-free.svg"; do
    [ -f "$f" ] || fail "missing ${f#"$root"}"
done
[ -x "$root/usr/bin/qv-krt-free" ] || fail "/usr/bin/qv-krt-free is not executable"
grep -q "^Exec=qv-krt-free" "$root/usr/share/applications/qv-krt-free.desktop" || fail "the desktop entry does not run qv-krt-free"
"$root/usr/bin/qv-krt-free" --version | grep -q "$version" || fail "the installed program does not run"
# Shipped stripped: no symbol table, the entry points still exported.
for so in "$vst2" "$vst3/Contents/x86_64-linux/QV-KRT_free.so" "$lv2/libQV-KRT_free.so"; do
    ! readelf -S "$so" | grep -q '\.symtab' || fail "${so#"$root"} is not stripped"
done

play() {
    "$qvhost" --info --sample-rate 48000 --block-size 256 --bpm 120 --start-beat 0 --beats 4 "$1" >"$2" 2>&1 \
        || { cat "$2"; fail "the host could not play $1"; }
}

for format in vst2 vst3 lv2; do
    case "$format" in
        vst2) installed="$vst2" built="$built_vst2" ;;
        vst3) installed="$vst3" built="$built_vst3" ;;
        lv2)  installed="$lv2"  built="$built_lv2" ;;
    esac
    play "$installed" "$work/$format-installed.txt"
    play "$built" "$work/$format-built.txt"
    grep '^midi ' "$work/$format-installed.txt" >"$work/$format-installed.midi" || true
    grep '^midi ' "$work/$format-built.txt" >"$work/$format-built.midi" || true
    notes=$(grep -c 'note-on' "$work/$format-installed.midi" || true)
    echo "== $format from the package: $notes note-ons in 4 beats"
    [ "$notes" -gt 0 ] || { cat "$work/$format-installed.txt"; fail "$format from the package plays no notes"; }
    diff "$work/$format-built.midi" "$work/$format-installed.midi" >/dev/null \
        || fail "$format from the package plays differently from the build tree"
done
# The factory preset bank: every preset of the repository, under
# share/qv-krt-free/presets, and one of them plays from there.
presets="$root/usr/share/qv-krt-free/presets"
source_presets="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../presets" && pwd)"
(cd "$source_presets" && find . -name '*.qvpreset' | sort) >"$work/presets-source.txt"
(cd "$presets" && find . -name '*.qvpreset' | sort) >"$work/presets-installed.txt" || true
echo "== factory presets in the package: $(wc -l <"$work/presets-installed.txt")"
sed 's|^\./|  /usr/share/qv-krt-free/presets/|' "$work/presets-installed.txt"
[ -s "$work/presets-source.txt" ] || fail "no factory presets in $source_presets"
diff "$work/presets-source.txt" "$work/presets-installed.txt" || fail "the package's factory presets differ from the repository's"
"$qvhost" --beats 4 --load-preset "$presets/Basics/One Block Four Steps.qvpreset" "$vst2" >"$work/preset.txt" 2>&1 \
    || { cat "$work/preset.txt"; fail "the host could not play a factory preset from the package"; }
grep -q ' state=matches-file roundtrip=identical$' "$work/preset.txt" && grep -q 'note-on' "$work/preset.txt" \
    || { cat "$work/preset.txt"; fail "a factory preset from the package does not load or play"; }

echo "PASS"
