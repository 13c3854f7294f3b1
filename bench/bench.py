"""Runs every benchmark under the Wine prefix and display that tools/with-wine
has set up, and prints one table: what, median, spread, unit, and beside it
the floor (a minimal program of the benchmark's own) or the goal, and the
ratio. Nothing is asserted: the figures are reported as they come.

Run by bench/run, which builds what this needs first."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import e2e  # noqa: E402  (the settings folder, resident memory, waiting for an end)

BIN = ROOT / "build" / "windows" / "bin"
BENCH = ROOT / "build" / "windows" / "bench"
RELEASE = ROOT / "build" / "windows" / "release" / "Marksmith"
NATIVE_DECISION = ROOT / "build" / "bench-native" / "bench" / "hook_decision"

SETTLE = 2.0  # seconds after a program is ready before its memory is read
GOALS = {"marksmith.exe": 360, "crib.en.exe": 350, "keysnare.dll": 100,
         "unicode-names.bin": 500}  # KB of 1,024 bytes
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def note(text):
    print(f"-- {text}", file=sys.stderr, flush=True)


def run(*args, timeout=600, check=True):
    """Runs a program to its end; returns its standard output. What it says
    on its standard error is passed on as notes."""
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=timeout)
    for line in result.stderr.splitlines():
        note(f"{Path(str(args[1] if args[0] == 'wine' else args[0])).name}: {line}")
    if check and result.returncode != 0:
        raise e2e.Failure(f"{' '.join(map(str, args))} ended with {result.returncode}: {result.stderr.strip()}")
    return result.stdout


def wine(*args, timeout=600, check=True):
    return run("wine", *args, timeout=timeout, check=check)


def probe(*args, timeout=120):
    return wine(BENCH / "bench_probe.exe", *args, timeout=timeout)


def start(*args):
    """Starts a Windows program with wine: the Linux process is the program's own."""
    return subprocess.Popen(["wine", *map(str, args)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def samples_of(output):
    """FIGURE VALUE lines into {figure: [values]}, and "lost FIGURE COUNT" into {figure: count}."""
    values, lost = {}, {}
    for line in output.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "lost":
            lost[parts[1]] = lost.get(parts[1], 0) + int(parts[2])
        elif len(parts) == 2:
            values.setdefault(parts[0], []).append(float(parts[1]))
    return values, lost


def merge(into, values):
    for key, items in values.items():
        into.setdefault(key, []).extend(items)


# --- statistics -------------------------------------------------------------

def quantile(values, q):
    ordered = sorted(values)
    position = q * (len(ordered) - 1)
    low = int(position)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (position - low)


def median(values):
    return quantile(values, 0.5) if values else None


def spread(values):
    """p5-p95 over 20 samples or more, else min-max."""
    if not values:
        return None, ""
    if len(values) >= 20:
        return (quantile(values, 0.05), quantile(values, 0.95)), "p5–p95"
    return (min(values), max(values)), "min–max"


# --- the table --------------------------------------------------------------

class Table:
    def __init__(self):
        self.rows = []

    def add(self, what, values, unit, scale=1.0, beside=None, beside_values=None, lost=0, digits=None,
            beside_figure=None, beside_lost=0):
        """One figure: its samples (divided by scale), and what it stands beside
        (samples of the same unit, or one figure given as beside_figure)."""
        values = [v / scale for v in values]
        m = median(values)
        (low_high, kind) = spread(values)
        if beside_values is not None:
            beside_figure = median([v / scale for v in beside_values])
        if digits is None:
            digits = 0 if m is None or abs(m) >= 100 else (1 if abs(m) >= 10 else 2)
        fmt = lambda v: "—" if v is None else f"{v:,.{digits}f}"
        n = f"{len(values)}" + (f" ({lost} lost)" if lost else "")
        spread_text = f"{fmt(low_high[0])}–{fmt(low_high[1])} ({kind})" if low_high else "—"
        if beside is None:
            beside_text, ratio = "—", "—"
        else:
            beside_text = f"{beside}: {fmt(beside_figure)}" + (f" ({beside_lost} lost)" if beside_lost else "")
            ratio = f"{m / beside_figure:.2f}×" if m is not None and beside_figure else "—"
        self.rows.append((what, n, fmt(m), spread_text, unit, beside_text, ratio))

    def add_text(self, what, n, figure, spread_text, unit, beside_text, ratio):
        self.rows.append((what, n, figure, spread_text, unit, beside_text, ratio))

    def print(self):
        header = ("Figure", "n", "Median", "Spread", "Unit", "Beside", "Ratio")
        rows = [header, tuple("---" for _ in header)] + self.rows
        widths = [max(len(row[i]) for row in rows) for i in range(len(header))]
        for row in rows:
            print("| " + " | ".join(cell.ljust(width) for cell, width in zip(row, widths)) + " |")


# --- process figures from /proc ----------------------------------------------

def resident_bytes(process):
    return e2e.Session.resident_bytes(process)


def cpu_and_switches(pid):
    """CPU seconds (user + system) and context switches (voluntary +
    involuntary), summed over the process's threads."""
    ticks = switches = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            stat = (task / "stat").read_text()
            status = (task / "status").read_text()
        except FileNotFoundError:
            continue  # a thread that ended meanwhile
        fields = stat[stat.rindex(")") + 2:].split()
        ticks += int(fields[11]) + int(fields[12])  # utime, stime: fields 14 and 15 of stat
        for line in status.splitlines():
            if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                switches += int(line.split()[1])
    return ticks / CLOCK_TICKS, switches


# --- the programs under test --------------------------------------------------

def start_marksmith():
    process = start(BIN / "marksmith.exe")
    probe("wait-receptor")
    return process


def stop_marksmith(process):
    wine(BIN / "marksmith.exe", "/closeall")
    e2e.Session.wait_exit(process, "marksmith.exe after /closeall")


def start_minimal_tray():
    process = start(BENCH / "minimal_tray.exe")
    probe("wait-tray")
    return process


def stop_minimal(process, class_name):
    probe("close", class_name)
    e2e.Session.wait_exit(process, f"the minimal program of {class_name}")


def prepare_settings():
    """Known settings: typing on, the first start's balloon already shown."""
    folder = e2e.Session.settings_folder()
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    (folder / "marksmith.ini").write_text("[Options]\r\nStarts=1\r\nActivated=1\r\n", encoding="ascii")


# --- the benchmarks -----------------------------------------------------------

def latency(table, rounds, bursts):
    """The main program and the minimal hook take turns, 50 rounds at a time,
    so that a change of the machine's load falls on both alike."""
    figures = {"floor": {}, "marksmith": {}}
    lost = {"floor": {}, "marksmith": {}}
    chunks = max(1, rounds // 50)
    for chunk in range(chunks):
        chunk_rounds = rounds // chunks + (1 if chunk < rounds % chunks else 0)
        chunk_bursts = bursts // chunks + (1 if chunk < bursts % chunks else 0)
        for program, path in (("floor", BENCH / "minimal_hook.exe"), ("marksmith", BIN / "marksmith.exe")):
            note(f"latency: {program}, {chunk_rounds} rounds and {chunk_bursts} bursts ({chunk + 1} of {chunks})")
            values, missing = samples_of(
                wine(BENCH / "key_latency.exe", program, windows_path(path), chunk_rounds, chunk_bursts))
            merge(figures[program], values)
            for key, count in missing.items():
                lost[program][key] = lost[program].get(key, 0) + count
    marksmith, floor = figures["marksmith"], figures["floor"]
    nohook = figures["floor"].get("nohook", []) + figures["marksmith"].get("nohook", [])
    table.add("Latency: plain key, no hook running", nohook, "µs",
              lost=lost["floor"].get("nohook", 0) + lost["marksmith"].get("nohook", 0))
    cases = (("plain", "Latency: plain key through the hook"),
             ("minus", "Latency: AltGr + minus → — (U+2014)"),
             ("shift-minus", "Latency: AltGr + Shift + minus → – (U+2013)"),
             ("zero", "Latency: AltGr + 0 → ≥ (U+2265)"))
    for key, what in cases:
        table.add(what, marksmith.get(key, []), "µs", beside="minimal hook", beside_values=floor.get(key, []),
                  lost=lost["marksmith"].get(key, 0), beside_lost=lost["floor"].get(key, 0))
    for key, what in (("q-builtin", "Latency: AltGr + Q → ¤ (U+00A4), built-in layout"),
                      ("q-file", "Latency: AltGr + Q → Ω (U+03A9) from layout.txt")):
        table.add(what, marksmith.get(key, []), "µs", lost=lost["marksmith"].get(key, 0))
    table.add("Latency: a click on the hint's minus key → — (U+2014), from the release",
              marksmith.get("click-minus", []), "µs", beside="AltGr + minus",
              beside_values=marksmith.get("minus", []), lost=lost["marksmith"].get("click-minus", 0))
    table.add("Layout file: save → its new character typed (AltGr + Q)", marksmith.get("layout-save", []), "ms",
              scale=1000, beside="goal", beside_figure=2000, lost=lost["marksmith"].get("layout-save", 0))
    table.add("Latency: burst of 1,000 × AltGr + minus, until all arrived", marksmith.get("burst", []), "ms",
              scale=1000, beside="minimal hook", beside_values=floor.get("burst", []),
              lost=lost["marksmith"].get("burst", 0), beside_lost=lost["floor"].get("burst", 0))


def memory(table, rounds, keystrokes):
    """Resident memory after start; for the main program also after it has
    opened and closed the keyboard hint and the character palette, after the
    first 1,000 keystrokes and after all of them, so that a one-time cost of
    the first characters shows apart from growth (counted from after the
    palette)."""
    mib = 1 << 20
    main_start, main_typed, growth, later_growth, tray, crib, hint = [], [], [], [], [], [], []
    crib_tip = []  # the hint with a key's tip shown
    main_hinted = []  # after the keyboard hint was opened and closed from the main program
    main_paletted = []  # after the character palette was opened and closed too
    typing_lost = 0  # bursts of 1,000 not all of which arrived

    def type_keys(count):
        nonlocal typing_lost
        typed = wine(BENCH / "key_latency.exe", "type", count, timeout=900, check=False)
        typing_lost += sum(samples_of(typed)[1].values())
        time.sleep(SETTLE)

    for round in range(rounds):
        note(f"memory: round {round + 1} of {rounds}")
        process = start_marksmith()
        time.sleep(SETTLE)
        main_start.append(resident_bytes(process))
        # The hint the main program starts (control key + F1) and closes again.
        probe("hint")
        probe("wait-window", "TfrmCrib")
        probe("hint")
        probe("wait-gone", "TfrmCrib")
        time.sleep(SETTLE)
        main_hinted.append(resident_bytes(process))
        # The palette (control key + F2) opened and closed: its names and
        # search go with it.
        probe("palette")
        probe("wait-window", "MarksmithPalette")
        probe("palette")
        probe("wait-gone", "MarksmithPalette")
        time.sleep(SETTLE)
        main_paletted.append(resident_bytes(process))
        type_keys(1000)
        after_first = resident_bytes(process)
        type_keys(keystrokes - 1000)
        main_typed.append(resident_bytes(process))
        growth.append(main_typed[-1] - main_paletted[-1])
        later_growth.append(main_typed[-1] - after_first)
        stop_marksmith(process)

        process = start_minimal_tray()
        time.sleep(SETTLE)
        tray.append(resident_bytes(process))
        stop_minimal(process, "MarksmithBenchTray")

        process = start(BIN / "crib.en.exe")
        probe("wait-window", "TfrmCrib")
        time.sleep(SETTLE)
        crib.append(resident_bytes(process))
        # A key's tip shown: the pointer rests on minus until it comes up.
        probe("rest-on-key", "-")
        probe("wait-window", "MarksmithKeyTip")
        time.sleep(SETTLE)
        crib_tip.append(resident_bytes(process))
        wine(BIN / "crib.en.exe", "/closeall")
        e2e.Session.wait_exit(process, "crib.en.exe after /closeall")

        process = start(BENCH / "minimal_hint.exe")
        probe("wait-window", "MarksmithBenchHint")
        time.sleep(SETTLE)
        hint.append(resident_bytes(process))
        stop_minimal(process, "MarksmithBenchHint")
    if typing_lost:
        note(f"memory: {typing_lost} bursts of 1,000 keystrokes did not all arrive")
    table.add("Memory: marksmith.exe after start (VmRSS)", main_start, "MiB", scale=mib,
              beside="minimal tray program", beside_values=tray)
    table.add("Memory: marksmith.exe after the hint was opened and closed", main_hinted, "MiB", scale=mib,
              beside="minimal tray program", beside_values=tray)
    table.add("Memory: marksmith.exe after the palette was opened and closed", main_paletted, "MiB", scale=mib,
              beside="minimal tray program", beside_values=tray)
    incomplete = f" ({typing_lost} bursts incomplete)" if typing_lost else ""
    table.add(f"Memory: marksmith.exe after {keystrokes:,} keystrokes{incomplete}", main_typed, "MiB", scale=mib,
              beside="minimal tray program", beside_values=tray)
    table.add(f"Memory: growth of marksmith.exe over {keystrokes:,} keystrokes", growth, "KiB", scale=1024,
              digits=0)
    table.add(f"Memory: growth from keystroke 1,000 to {keystrokes:,}", later_growth, "KiB", scale=1024, digits=0)
    table.add("Memory: crib.en.exe with its window open", crib, "MiB", scale=mib,
              beside="minimal layered window", beside_values=hint)
    table.add("Memory: crib.en.exe with a key's tip shown", crib_tip, "MiB", scale=mib,
              beside="minimal layered window", beside_values=hint)


def idle(table, seconds, rounds):
    """With a layout.txt in the settings folder: the main program waits for
    changes to it, and should cost nothing while none come."""
    cpu, switches, tray_cpu, tray_switches = [], [], [], []
    layout = e2e.Session.settings_folder() / "layout.txt"
    layout.write_bytes("q \u03a9\r\n".encode("utf-8"))
    for round in range(rounds):
        note(f"idle: round {round + 1} of {rounds}, {seconds} s")
        main = start_marksmith()
        tray = start_minimal_tray()
        time.sleep(SETTLE)
        before = cpu_and_switches(main.pid), cpu_and_switches(tray.pid)
        time.sleep(seconds)
        after = cpu_and_switches(main.pid), cpu_and_switches(tray.pid)
        cpu.append(after[0][0] - before[0][0])
        switches.append(after[0][1] - before[0][1])
        tray_cpu.append(after[1][0] - before[1][0])
        tray_switches.append(after[1][1] - before[1][1])
        stop_minimal(tray, "MarksmithBenchTray")
        stop_marksmith(main)
    layout.unlink()
    table.add(f"Idle: marksmith.exe CPU time over {seconds} s, layout.txt present", [c * 1000 for c in cpu], "ms",
              beside="minimal tray program", beside_values=[c * 1000 for c in tray_cpu], digits=0)
    table.add(f"Idle: marksmith.exe context switches over {seconds} s, layout.txt present", switches, "switches",
              beside="minimal tray program", beside_values=tray_switches, digits=0)


def start_time(table, rounds):
    figures = {"marksmith": {}, "minimal": {}}
    lost = {"marksmith": {}, "minimal": {}}
    note(f"start: {rounds} starts of each, alternately")
    for _ in range(rounds):
        for program, path in (("marksmith", BIN / "marksmith.exe"), ("minimal", BENCH / "minimal_tray.exe")):
            values, missing = samples_of(probe("start", program, windows_path(path), 1))
            merge(figures[program], values)
            for key, count in missing.items():
                lost[program][key] = lost[program].get(key, 0) + count
    table.add("Start: launch → icon in Wine's system tray", figures["marksmith"].get("tray", []), "ms",
              beside="minimal tray program", beside_values=figures["minimal"].get("tray", []),
              lost=lost["marksmith"].get("tray", 0), beside_lost=lost["minimal"].get("tray", 0))
    table.add("Start: launch → receptor answers, tray window exists", figures["marksmith"].get("ready", []), "ms",
              beside="minimal tray program's icon", beside_values=figures["minimal"].get("tray", []),
              lost=lost["marksmith"].get("ready", 0))


def sizes(table):
    for name, goal in GOALS.items():
        size = (RELEASE / name).stat().st_size
        verdict = "within goal" if size <= goal * 1024 else "over goal"
        what = "release" if name.endswith(".bin") else "stripped, release"
        table.add_text(f"Size: {name} ({what})", "1", f"{size:,}", "—", "bytes",
                       f"goal {goal} KB = {goal * 1024:,} ({verdict})", f"{size / (goal * 1024):.2f}×")


def hook_decision(table, rounds):
    pattern = re.compile(r"decision per event: ([0-9.]+) ns")
    note(f"hook decision: {rounds} runs natively and under Wine")
    native = [float(pattern.search(run(NATIVE_DECISION)).group(1)) for _ in range(rounds)]
    under_wine = [float(pattern.search(wine(BENCH / "hook_decision.exe")).group(1)) for _ in range(rounds)]
    table.add("Hook decision per key event, native", native, "ns", digits=1)
    table.add("Hook decision per key event, under Wine", under_wine, "ns", digits=1)


def palette_focus(table, rounds):
    """Control key + F2 until the palette's search box has the keyboard: the
    names file read, the search built, the window laid out and in front."""
    note(f"palette: {rounds} openings")
    process = start_marksmith()
    time.sleep(SETTLE)
    values, lost = samples_of(probe("palette-focus", rounds, timeout=60 + rounds * 30))
    stop_marksmith(process)
    table.add("Latency: AltGr + F2 → the palette's search box has the keyboard", values.get("focus", []), "ms",
              lost=lost.get("focus", 0))


def search_speed(table, rounds):
    """The palette's search under Wine: its constructor, and every keystroke of
    "em dash", "laquo", "u+2116", "тире" and "a" typed one character at a time."""
    note(f"search: {rounds} rounds under Wine")
    values, _ = samples_of(wine(BENCH / "search_speed.exe", windows_path(BIN / "unicode-names.bin"), rounds))
    keystrokes = values["keystroke"]
    table.add("Search: the palette's CharacterSearch built", values["construct"], "ms", digits=2)
    table.add("Search per keystroke (median)", keystrokes, "ms", digits=3, beside="goal", beside_figure=5.0)
    table.add_text("Search per keystroke (worst)", f"{len(keystrokes)}", f"{max(keystrokes):.3f}", "—", "ms",
                   "goal: 5.000", f"{max(keystrokes) / 5.0:.2f}×")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--idle", type=int, default=60, help="idle seconds measured per round (60)")
    parser.add_argument("--idle-rounds", type=int, default=3, help="idle rounds (3)")
    parser.add_argument("--rounds", type=int, default=200, help="latency rounds of each single-key case (200)")
    parser.add_argument("--bursts", type=int, default=10, help="bursts of 1,000 keystrokes (10)")
    parser.add_argument("--starts", type=int, default=10, help="starts of each tray program (10)")
    parser.add_argument("--memory-rounds", type=int, default=3, help="memory rounds (3)")
    parser.add_argument("--search-rounds", type=int, default=20,
                        help="rounds of the search's queries, each typed key by key (20)")
    parser.add_argument("--palette-rounds", type=int, default=20, help="openings of the palette (20)")
    parser.add_argument("--keystrokes", type=int, default=10000,
                        help="keystrokes before the second memory figure, at least 2,000 (10,000)")
    args = parser.parse_args()
    if args.keystrokes < 2000:
        parser.error("--keystrokes must be at least 2,000")

    prepare_settings()
    table = Table()
    began = time.monotonic()
    latency(table, args.rounds, args.bursts)
    memory(table, args.memory_rounds, args.keystrokes)
    idle(table, args.idle, args.idle_rounds)
    start_time(table, args.starts)
    sizes(table)
    hook_decision(table, 5)
    search_speed(table, args.search_rounds)
    palette_focus(table, args.palette_rounds)
    note(f"done in {time.monotonic() - began:.0f} s")
    print()
    print(f"Idle period {args.idle} s × {args.idle_rounds} rounds; latency {args.rounds} rounds and "
          f"{args.bursts} bursts; {args.starts} starts; {args.memory_rounds} memory rounds.")
    print()
    table.print()


if __name__ == "__main__":
    try:
        main()
    except e2e.Failure as failure:
        print(f"bench: {failure}", file=sys.stderr)
        sys.exit(1)
