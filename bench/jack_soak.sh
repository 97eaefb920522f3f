#!/usr/bin/env bash
# Soak and cost of the JACK program (not a CI test): a dummy JACK server of
# its own at 48 kHz with a short period, the program leading and playing the
# transport headless, and JACK's example sequencer jack_midiseq in the same
# server for the same time as the reference. Reports the xruns JACK counted
# (which client was late for each, and first the rate with the reference
# alone: the machine's own) and the CPU each took per second of
# audio (user + system time from /proc, the whole process and its busiest
# thread, which is JACK's process thread).
#   bench/jack_soak.sh [SECONDS (600)] [PERIOD (64)] [PROGRAM (build/standalone/qv-krt-free)]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}" period="${2:-64}" program="${3:-$root/build/standalone/qv-krt-free}"
[ -x "$program" ] || { echo "no $program (build it first: scripts/build)" >&2; exit 1; }

work="$(mktemp -d)"
# A fixed name: JACK takes back the table entry a killed server left.
export JACK_DEFAULT_SERVER="qvkrt-soak" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
pids=()
# The clients first, then the server, each waited for: a server that ends
# cleanly takes its entry out of JACK's machine-wide table of servers.
cleanup()
{
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        kill -TERM "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

jackd -n "$JACK_DEFAULT_SERVER" -R -d dummy -r 48000 -p "$period" -C 0 -P 0 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done

# The reference: a four-note pattern, a note every quarter of a beat at 120 BPM.
jack_midiseq midiseq 24000 0 60 3000 6000 62 3000 12000 64 3000 18000 65 3000 >"$work/midiseq.log" 2>&1 &
seq=$!; pids+=($seq)

# The machine's own xrun rate first: the reference alone, a tenth of the run (at most a minute).
baseline=$(( seconds / 10 < 60 ? seconds / 10 : 60 ))
baseline=$(( baseline < 5 ? 5 : baseline ))
sleep 1
base_from=$(( $(wc -l <"$work/jackd.log") + 1 ))
sleep "$baseline"
base_xruns=$(tail -n +"$base_from" "$work/jackd.log" | grep -c 'JackEngine::XRun' || true)

"$program" --no-gui --state "$work/state.xml" --timebase-master --tempo 120 --play >"$work/program.log" 2>&1 &
qv=$!; pids+=($qv)
sleep 2
jack_lsp | grep -q '^QV-KRT_free:midi_out$' || { cat "$work/program.log"; echo "the program did not start" >&2; exit 1; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
busiest_thread() {   # ticks of the thread of process $1 that used the most
    local best=0 t
    for s in /proc/"$1"/task/*/stat; do
        t=$(awk '{print $14 + $15}' "$s"); [ "$t" -gt "$best" ] && best=$t
    done
    echo "$best"
}
hz=$(getconf CLK_TCK)
log_from=$(( $(wc -l <"$work/jackd.log") + 1 ))
qv0=$(cpu_ticks "$qv") seq0=$(cpu_ticks "$seq") qvt0=$(busiest_thread "$qv") seqt0=$(busiest_thread "$seq")
start=$(date +%s.%N)
echo "soak: ${seconds} s at ${period} frames (48 kHz), the program leading and playing, jack_midiseq beside it..."
sleep "$seconds"
end=$(date +%s.%N)
qv1=$(cpu_ticks "$qv") seq1=$(cpu_ticks "$seq") qvt1=$(busiest_thread "$qv") seqt1=$(busiest_thread "$seq")
kill -0 "$qv" || { echo "the program ended early" >&2; cat "$work/program.log"; exit 1; }

elapsed=$(echo "$end - $start" | bc -l)
tail -n +"$log_from" "$work/jackd.log" >"$work/window.log"
xruns=$(grep -c 'JackEngine::XRun' "$work/window.log" || true)
late_program=$(grep -c 'client = QV-KRT_free was not finished' "$work/window.log" || true)
late_seq=$(grep -c 'client = midiseq was not finished' "$work/window.log" || true)
per_second() { echo "scale=6; ($1) / $hz / $elapsed" | bc -l; }
qv_cpu=$(per_second "$qv1 - $qv0") seq_cpu=$(per_second "$seq1 - $seq0")
qv_thread=$(per_second "$qvt1 - $qvt0") seq_thread=$(per_second "$seqt1 - $seqt0")

echo "elapsed:                ${elapsed} s of audio"
echo "xruns (JACK):           ${xruns} (late client: the program ${late_program}, jack_midiseq ${late_seq})"
echo "xruns without program:  ${base_xruns} in ${baseline} s with jack_midiseq alone (the machine's own rate)"
echo "CPU s per s of audio:   program ${qv_cpu} (busiest thread ${qv_thread}), jack_midiseq ${seq_cpu} (busiest thread ${seq_thread})"
if [ "$(echo "$seq_cpu > 0" | bc -l)" = 1 ]; then
    echo "ratio program/midiseq:  $(echo "scale=2; $qv_cpu / $seq_cpu" | bc -l) (process), $( [ "$(echo "$seq_thread > 0" | bc -l)" = 1 ] && echo "scale=2; $qv_thread / $seq_thread" | bc -l || echo n/a) (busiest thread)"
fi
