#!/usr/bin/env python3
"""End-to-end tests of the built plug-in in a real host: headless Ardour
(ardour7-lua with the dummy backend), one plug-in format per run.

Each test drives Ardour through Lua sessions in separate processes: the
parameters are set through the host's own controls, the transport rolls for
eight beats while a Lua DSP logger after the plug-in records its MIDI with
transport sample positions, and the session is saved and reopened in a new
Ardour process. The driver compares the MIDI, the host's values of all 216
parameters and the plug-in's own state (decoded from the saved session).

Exit status: 0 passed, 1 failed, 77 skipped (Ardour is not installed or
cannot start its dummy backend here).
"""

import argparse
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

HERE = Path(__file__).resolve().parent
SKIP = 77
ARDOUR_LIB = Path("/usr/lib/ardour7")
TOLERANCE = 1e-3

PITCH2 = "block1_pitch_step2"
PITCH3 = "block1_pitch_step3"
SNAPSHOT1 = "block1_seq_snapshot"


def snapshot_value(n):
    """Normalised selector value of snapshot n (1..8)."""
    return (n - 1) / 7.0


class Failure(Exception):
    pass


class Skipped(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Run:
    """Output of one ardour7-lua process."""

    def __init__(self, text):
        self.text = text
        self.midi = {}
        self.host = {}
        self.saved = []
        for line in text.splitlines():
            if line.startswith("MIDI "):
                _, tag, *numbers = line.split()
                self.midi.setdefault(tag, []).append(tuple(int(x) for x in numbers))
            elif line.startswith("HOST "):
                _, tag, value, name = line.split(" ", 3)
                self.host.setdefault(tag, {})[name] = float(value)
            elif line.startswith("SAVED "):
                self.saved.append(line.split()[1])


class ArdourHost:
    def __init__(self, fmt, binaries, workdir):
        self.fmt = fmt
        self.binaries = binaries
        self.root = Path(workdir)
        self.sessions = self.root / "sessions"
        self.sessions.mkdir(parents=True)
        home = self.root / "home"
        self.env = dict(os.environ)
        self.env.update({
            "HOME": str(home),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "QV_FORMAT": fmt,
            "LANG": "C",
        })
        scripts = home / ".config/ardour7/scripts"
        scripts.mkdir(parents=True)
        for script in ("qv_midi_log.lua", "qv_midi_note.lua"):
            shutil.copy(HERE / script, scripts / script)
        self.names = parameter_names(binaries["LV2"])
        self.install()

    def install(self):
        plugins = self.root / "plugins"
        plugins.mkdir()
        scanner_env = dict(self.env, LD_LIBRARY_PATH=str(ARDOUR_LIB))
        if self.fmt == "VST3":
            bundle = plugins / "QV-KRT_free.vst3"
            bundle.symlink_to(self.binaries["VST3"])
            self.env["VST3_PATH"] = str(plugins)
            scan = [str(ARDOUR_LIB / "ardour-vst3-scanner"), "-f", str(bundle)]
        elif self.fmt == "VST":
            library = self.binaries["VST"]
            link = plugins / library.name
            link.symlink_to(library)
            self.env["LXVST_PATH"] = str(plugins)
            scan = [str(ARDOUR_LIB / "ardour-vst-scanner"), "-f", str(link)]
        else:
            (plugins / "QV-KRT_free.lv2").symlink_to(self.binaries["LV2"])
            self.env["LV2_PATH"] = str(plugins)
            scan = None
        if scan:
            result = subprocess.run(scan, env=scanner_env, capture_output=True, text=True, timeout=120)
            check(result.returncode == 0, f"plug-in scan failed:\n{result.stdout}\n{result.stderr}")

    def run(self, name, steps, timeout=150):
        script = self.root / f"{name}.lua"
        names = "QV_NAMES = {\n" + "".join(f"  [{k!r}] = {v!r},\n" for k, v in self.names.items()) + "}\n"
        script.write_text(names + (HERE / "qv_session.lua").read_text() + "\nQV.run (function ()\n" + steps + "end)\n")
        log = self.root / f"{name}.log"
        with open(log, "w") as out:
            process = subprocess.Popen(["ardour7-lua", str(script)], env=self.env, stdout=out,
                                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            try:
                code = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                # A host that hangs fails the test (with where its threads
                # wait) instead of hanging the test run.
                hang = hang_backtrace(process.pid, self.root / f"{name}.hang.txt")
                process.kill()
                process.wait()
                check(False, f"{name}: Ardour hung, stopped after {timeout} s\n{hang}\n{tail(log.read_text())}")
        text = log.read_text()
        fails = [line for line in text.splitlines() if line.startswith("FAIL ")]
        check(not fails and code == 0, f"{name}: ardour7-lua failed (exit {code}):\n{tail(text)}")
        return Run(text)

    def session_dir(self, name):
        return self.sessions / name

    def plugin_state(self, session, tag):
        """The plug-in's own state as saved in the session snapshot `tag`."""
        directory = self.session_dir(session)
        root = ET.parse(directory / f"{tag}.ardour").getroot()
        for proc in root.iter("Processor"):
            if proc.get("type") not in ("vst3", "lxvst", "lv2"):
                continue
            blobs = []
            for chunk in proc.iter("chunk"):
                blobs.append(base64.b64decode("".join(chunk.itertext())))
            for lv2 in proc.iter("lv2"):
                state_dir = directory / "plugins" / proc.get("id") / lv2.get("state-dir", "")
                for ttl in state_dir.glob("*.ttl"):
                    for text in re.findall(r'"(\d+\.[.A-Za-z0-9+]+)"', ttl.read_text()):
                        blobs.append(juce_base64_decode(text))
            for blob in blobs:
                start = blob.find(b"<?xml")
                if start < 0:
                    continue
                end = blob.find(b"\0", start)
                document = blob[start:end if end > 0 else len(blob)]
                return ET.fromstring(document.decode("utf-8"))
        raise Failure(f"no plug-in state found in {tag}.ardour")


def juce_base64_decode(text):
    """JUCE's MemoryBlock text form: "<size>.<6 bits a character, lowest first>"."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size_text, _, data = text.partition(".")
    out = bytearray(int(size_text))
    bit = 0
    for character in data:
        value = alphabet.index(character)
        for b in range(6):
            if value >> b & 1 and (bit + b) // 8 < len(out):
                out[(bit + b) // 8] |= 1 << ((bit + b) % 8)
        bit += 6
    return bytes(out)


def hang_backtrace(pid, path):
    """Every thread's stack of a hung process, written to `path` (gdb, when
    installed); returns the stacks that reach into a plug-in's state or
    preset calls (else the main thread's)."""
    if shutil.which("gdb") is None:
        return "(no gdb here for a backtrace)"
    try:
        result = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt"],
                                capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return "(gdb timed out)"
    path.write_text(result.stdout + result.stderr)
    threads = re.split(r"\n(?=Thread \d+ )", result.stdout)
    stuck = [t for t in threads if re.search(r"load_preset|load_state|setComponentState|setState\b|restartComponent", t)]
    stuck = stuck or [t for t in threads if t.startswith("Thread 1 ")]
    return f"backtrace in {path}:\n" + "\n".join("\n".join(t.splitlines()[:30]) for t in stuck[:3])


def parameter_names(lv2_bundle):
    """Identifier → display name, from the LV2 bundle's description."""
    text = "\n".join(p.read_text() for p in Path(lv2_bundle).glob("*.ttl"))
    names = dict(re.findall(r'plug:(\w+)\s+a lv2:Parameter\s*;\s*rdfs:label\s+"([^"]*)"', text))
    check(len(names) == 216, f"expected 216 parameters in the LV2 description, found {len(names)}")
    return names


def tail(text, lines=25):
    """The end of a log, without the MIDI and host-value lines."""
    kept = [line for line in text.splitlines() if not line.startswith(("MIDI ", "HOST "))]
    return "\n".join(kept[-lines:])


def snapshot_step(state, block, snapshot, lane, step):
    node = state.find(f"seqblock_snapshot_main/SeqBlock{block}/snapshot{snapshot}")
    check(node is not None, f"state has no SeqBlock{block}/snapshot{snapshot}")
    return float(node.get(f"{lane}_step{step}"))


def compare_host_with_state(fmt, host, state, names, where):
    """Every host value equals the plug-in's value (normalised).

    Not for LV2: Ardour 7.3 keeps its own value for each LV2 patch property
    control, changed only when the host sets it; the patch:Set messages the
    plug-in sends (on every change of its own, and for all parameters after
    instantiation and restore) reach the host's plug-in object but not those
    controls. What matters there, that the host never writes such a stale
    value back into the plug-in, the snapshot and output checks show."""
    if fmt == "LV2":
        return
    missing = [identifier for identifier in names if identifier not in host]
    check(not missing, f"{where}: the host has no control for {len(missing)} parameters, e.g. {missing[:3]}")
    wrong = []
    for identifier in names:
        plugin_value = float(state.get(identifier))
        host_value = host[identifier]
        if abs(host_value - plugin_value) > TOLERANCE:
            wrong.append(f"{identifier}: host {host_value:.6f}, plug-in {plugin_value:.6f}")
    check(not wrong, f"{where}: host values differ from the plug-in's:\n  " + "\n  ".join(wrong[:20])
          + (f"\n  ... {len(wrong)} in all" if len(wrong) > 20 else ""))


def note_ons(events):
    return [e for e in events if (e[1] & 0xF0) == 0x90 and e[3] > 0]


JITTER = 64   # samples; where the dummy backend's transport starts varies a little from run to run


def played(events):
    """The events from the first note-on on: what comes before it (the
    note-offs of a stop) depends on where in its cycle the host started."""
    for i, e in enumerate(events or []):
        if (e[1] & 0xF0) == 0x90 and e[3] > 0:
            return events[i:]
    return []


def same_output(a, b):
    """The same messages in the same order, each within JITTER samples."""
    a, b = played(a), played(b)
    return len(a) == len(b) and bool(a) and all(
        x[1:] == y[1:] and abs(x[0] - y[0]) <= JITTER for x, y in zip(a, b))


# --------------------------------------------------------------------------
# Tests. Each takes the host and raises Failure.

def test_save_and_reopen(host):
    """A pattern edited through the host's controls plays identically after
    the session is saved and reopened in a new Ardour process."""
    edits = [(PITCH2, 7 / 11), ("block1_seq_size", 5 / 7), ("krt_scale", 3 / 22),
             ("blockchainer_step2", 1 / 7), ("krt_swing", 0.7)]
    steps = "QV.create(%r, 'edit')\nQV.roll('default', 8)\n" % str(host.session_dir("edit"))
    steps += "".join(f"QV.set({name!r}, {value!r})\n" for name, value in edits)
    steps += "QV.settle()\nQV.roll('edited', 8)\nQV.print_host_values('edited')\nQV.save('edited')\nQV.close()\n"
    first = host.run("edit-create", steps)

    second = host.run("edit-reopen", "QV.open(%r, 'edited')\nQV.settle()\nQV.roll('reopened', 8)\n"
                                      "QV.print_host_values('reopened')\nQV.close()\n" % str(host.session_dir("edit")))

    check(note_ons(first.midi.get("default", [])), "the default pattern played no notes")
    check(not same_output(first.midi["edited"], first.midi["default"]), "the host's edits did not change the output")
    check(same_output(second.midi.get("reopened"), first.midi["edited"]),
          "the reopened session plays differently from the saved one")
    for name, value in edits:
        check(abs(first.host["edited"][name] - value) < TOLERANCE, f"host shows {name} = {first.host['edited'][name]}, set {value}")
    state = host.plugin_state("edit", "edited")
    compare_host_with_state(host.fmt, first.host["edited"], state, host.names, "after the edits")
    compare_host_with_state(host.fmt, second.host["reopened"], state, host.names, "after reopening")


def test_snapshot_switch(host):
    """Switching a block's snapshot through the host keeps each snapshot's
    own content, in the output and in the saved session, also across a
    reopen, and the host's values follow the recalled snapshot."""
    directory = str(host.session_dir("snap"))
    first = host.run("snap-create",
                     f"QV.create({directory!r}, 'snap')\n"
                     f"QV.set({PITCH2!r}, {7 / 11!r})\nQV.settle()\nQV.roll('s1', 8)\n"
                     f"QV.set({SNAPSHOT1!r}, {snapshot_value(2)!r})\nQV.settle(1.0)\n"
                     "QV.print_host_values('switched')\nQV.roll('s2', 8)\nQV.save('switched')\nQV.close()\n")
    second = host.run("snap-reopen",
                      f"QV.open({directory!r}, 'switched')\nQV.settle(1.0)\n"
                      "QV.print_host_values('reopened')\nQV.roll('s2', 8)\nQV.save('reopened')\n"
                      f"QV.set({SNAPSHOT1!r}, {snapshot_value(1)!r})\nQV.settle(1.0)\n"
                      "QV.print_host_values('back')\nQV.roll('s1', 8)\nQV.save('back')\nQV.close()\n")

    check(not same_output(first.midi["s1"], first.midi["s2"]), "snapshot 2 plays snapshot 1's edit")
    if host.fmt != "LV2":
        check(abs(first.host["switched"][PITCH2]) < TOLERANCE,
              f"after the switch the host still shows {PITCH2} = {first.host['switched'][PITCH2]:.4f}")

    for tag, run in (("switched", first), ("reopened", second), ("back", second)):
        state = host.plugin_state("snap", tag)
        check(abs(snapshot_step(state, 1, 1, "pitch", 2) - 7 / 11) < TOLERANCE,
              f"{tag}: snapshot 1 lost its pitch edit ({snapshot_step(state, 1, 1, 'pitch', 2):.4f})")
        check(abs(snapshot_step(state, 1, 2, "pitch", 2)) < TOLERANCE,
              f"{tag}: snapshot 2 holds pitch {snapshot_step(state, 1, 2, 'pitch', 2):.4f} instead of its own 0")
        compare_host_with_state(host.fmt, run.host[tag], state, host.names, f"{tag}")

    check(same_output(second.midi["s2"], first.midi["s2"]), "the reopened session does not play snapshot 2 as saved")
    check(same_output(second.midi["s1"], first.midi["s1"]), "switching back does not play snapshot 1's edit")


def test_preset_load(host):
    """Loading a host preset restores the plug-in and the host's values
    follow it; the snapshots keep the preset's content."""
    # Ardour 7.3 holds a lock around setComponentState() that its
    # restartComponent() takes again: a plug-in that asks for the restart
    # from inside that call hangs the host, which the run's time limit
    # turns into a failure with the stuck threads' backtrace.
    directory = str(host.session_dir("preset"))
    run = host.run("preset",
                   f"QV.create({directory!r}, 'preset')\n"
                   f"QV.set({PITCH2!r}, {7 / 11!r})\nQV.settle()\nQV.roll('a', 8)\n"
                   "local record = QV.save_preset('qv-test-a')\n"
                   f"QV.set({SNAPSHOT1!r}, {snapshot_value(2)!r})\nQV.settle()\n"
                   f"QV.set({PITCH3!r}, {4 / 11!r})\nQV.settle()\n"
                   "QV.load_preset(record)\nQV.settle(1.0)\n"
                   "QV.print_host_values('loaded')\nQV.roll('loaded', 8)\nQV.save('loaded')\nQV.close()\n")

    check(same_output(run.midi["loaded"], run.midi["a"]), "the loaded preset does not play as when it was saved")
    state = host.plugin_state("preset", "loaded")
    compare_host_with_state(host.fmt, run.host["loaded"], state, host.names, "after loading the preset")
    check(abs(snapshot_step(state, 1, 1, "pitch", 2) - 7 / 11) < TOLERANCE, "snapshot 1 lost its pitch edit")
    check(abs(snapshot_step(state, 1, 2, "pitch", 2)) < TOLERANCE, "snapshot 2 holds snapshot 1's pitch edit")


def test_midi_transposition(host):
    """A change the plug-in makes on its own while the host plays (the
    transposition set by an incoming note) reaches the host's copy."""
    settings = Path(host.env["XDG_CONFIG_HOME"]) / "ZO-Revirid" / "QV-KRT_free.settings"
    settings.parent.mkdir(parents=True, exist_ok=True)
    settings.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<QVKRTFREE midisettings_transpassignednote="60"/>\n')

    directory = str(host.session_dir("transp"))
    run = host.run("transp",
                   f"QV.create({directory!r}, 'transp', 62)\nQV.roll('transposed', 4)\nQV.settle()\n"
                   "QV.print_host_values('transposed')\nQV.save('transposed')\nQV.close()\n")

    state = host.plugin_state("transp", "transposed")
    check(abs(float(state.get("krt_transp")) - 14 / 24) < TOLERANCE,
          f"the incoming note did not transpose (krt_transp {state.get('krt_transp')})")
    compare_host_with_state(host.fmt, run.host["transposed"], state, host.names, "after the transposition")


TESTS = [test_save_and_reopen, test_snapshot_switch, test_preset_load, test_midi_transposition]


def ardour_available(env):
    if shutil.which("ardour7-lua") is None:
        return "ardour7-lua is not installed"
    probe = "local b = AudioEngine:set_backend('None (Dummy)', '', '')\nif not b then os.exit(3) end\n"
    with tempfile.NamedTemporaryFile("w", suffix=".lua", delete=False) as f:
        f.write(probe)
    try:
        result = subprocess.run(["ardour7-lua", f.name], env=env, capture_output=True, text=True,
                                timeout=60, stdin=subprocess.DEVNULL)
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"ardour7-lua cannot run: {error}"
    finally:
        os.unlink(f.name)
    if result.returncode != 0:
        return f"ardour7-lua cannot start the dummy backend:\n{tail(result.stdout + result.stderr)}"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--format", required=True, choices=["VST", "VST3", "LV2"])
    parser.add_argument("--vst", required=True, help="the VST 2 plug-in file")
    parser.add_argument("--vst3", required=True, help="the VST3 bundle")
    parser.add_argument("--lv2", required=True, help="the LV2 bundle (also read for the parameter names)")
    parser.add_argument("--keep", action="store_true", help="keep the sessions and logs")
    parser.add_argument("tests", nargs="*", help="names of tests to run (default: all)")
    args = parser.parse_args()

    workdir = Path(tempfile.mkdtemp(prefix=f"qv-ardour-{args.format}-"))
    home = workdir / "home"
    probe_env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                     XDG_DATA_HOME=str(home / ".local/share"), XDG_CACHE_HOME=str(home / ".cache"))
    reason = ardour_available(probe_env)
    if reason:
        print(f"SKIPPED: {reason}")
        shutil.rmtree(workdir, ignore_errors=True)
        return SKIP

    failed = passed = 0
    try:
        for test in TESTS:
            if args.tests and test.__name__ not in args.tests:
                continue
            testdir = workdir / test.__name__
            try:
                binaries = {"VST": Path(args.vst).resolve(), "VST3": Path(args.vst3).resolve(),
                            "LV2": Path(args.lv2).resolve()}
                host = ArdourHost(args.format, binaries, testdir)
                test(host)
                print(f"[ PASS ] {args.format} {test.__name__}")
                passed += 1
            except Skipped as reason:
                print(f"[ SKIP ] {args.format} {test.__name__}: {reason}")
            except Failure as error:
                print(f"[ FAIL ] {args.format} {test.__name__}: {error}")
                failed += 1
    finally:
        if args.keep or failed:
            print(f"sessions and logs kept in {workdir}")
        else:
            shutil.rmtree(workdir, ignore_errors=True)

    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
