#!/usr/bin/env python3
"""Installs each payload set with every contender, round by round, checks
each install against the payload and prints medians and ratios.

    rounds.py --bench-dir DIR --release DIR --rounds N --sets fixed,16k,1m
              --mode "how 32-bit code runs"

WINEPREFIX names a prefix whose wineserver is kept running (wineserver -p)
for the whole run; its C:\\bench holds links to DIR's payload, nsis and tools
folders (bench/run lays them). Every contender installs into the same folder
of that prefix, which is emptied again, with the shortcuts and registry keys,
after each run and check. One untimed warm-up round comes first; its
setup.exe run is the reference that every later setup.exe and NSIS run must
match (install log, shortcuts, registry values).
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import payload  # noqa: E402
import prepare  # noqa: E402

INSTALL_DIR = r"C:\Program Files (x86)\Tavelon 6"
REGISTRY_KEYS = [
    r"HKLM\SOFTWARE\Orvane",
    r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Tavlo6.exe",
    r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tavelon 6",
]
# The values the reference install must have written, per key above.
REGISTRY_VALUE_COUNT = 9
SHORTCUT_COUNT = 5
NSIS_STUB = "/usr/share/nsis/Stubs/zlib-x86-ansi"


def unix_path(windows_path):
    """A C: path of the prefix as a path of this machine."""
    drive, rest = windows_path[:2], windows_path[3:]
    assert drive.upper() == "C:", windows_path
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *rest.split("\\"))


def wine(args, cwd=None):
    """Runs a Windows program to its end; returns (exit code, seconds)."""
    start = time.perf_counter()
    done = subprocess.run(["wine"] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
    return done.returncode, time.perf_counter() - start


class Contender:
    def __init__(self, key, label, full, command):
        self.key = key
        self.label = label
        self.full = full  # makes shortcuts, registry values and the install log
        self.command = command  # set name -> (wine arguments, working folder)


def contenders(bench_dir):
    def setup(name):
        return [r"C:\bench\payload\%s\setup.exe" % name, "-s"], prepare.payload_dir(bench_dir, name)

    def nsis(compression):
        return lambda name: ([r"C:\bench\nsis\%s-%s.exe" % (name, compression), "/S"], None)

    def floor(name):
        return [r"C:\bench\tools\floor.exe", r"C:\bench\payload\%s" % name, INSTALL_DIR], None

    return [
        Contender("setup", "setup.exe -s", True, setup),
        Contender("stored", "NSIS stored", True, nsis("stored")),
        Contender("zlib", "NSIS zlib", True, nsis("zlib")),
        Contender("floor", "floor (CopyFileA)", False, floor),
    ]


EMPTY = Contender("empty", "empty program", False, lambda name: ([r"C:\bench\tools\empty.exe"], None))


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def registry_values():
    """{key: {value name: data}} of the 32-bit view, for the product's keys."""
    values = {}
    for key in REGISTRY_KEYS[1:] + [REGISTRY_KEYS[0] + r"\Tavelon 6"]:
        out = subprocess.run(["wine", "reg", "query", key, "/reg:32"], stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, errors="replace").stdout
        found = {}
        for line in out.splitlines():
            parts = line.strip().split("    ")
            if len(parts) >= 3 and parts[1].startswith("REG_"):
                found[parts[0]] = "    ".join(parts[2:])
        values[key] = found
    return values


def logged_items(log_text):
    """The program group folder and the shortcut files an install log names."""
    folders, links = [], []
    for line in log_text.splitlines():
        if line.startswith("Made Dir: "):
            folders.append(line[len("Made Dir: "):])
        elif line.startswith("Shell Link: "):
            links.append(line[len("Shell Link: "):])
    return folders, links


def read_log():
    path = os.path.join(unix_path(INSTALL_DIR), payload.MANIFEST)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def clean_up(full):
    """Takes back what a run installed."""
    log = read_log()
    if log is not None:
        folders, links = logged_items(log)
        for link in links:
            if os.path.isfile(unix_path(link)):
                os.remove(unix_path(link))
        for folder in folders:
            shutil.rmtree(unix_path(folder), ignore_errors=True)
    shutil.rmtree(unix_path(INSTALL_DIR), ignore_errors=True)
    if full:
        for key in REGISTRY_KEYS:
            subprocess.run(["wine", "reg", "delete", key, "/f", "/reg:32"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Checker:
    """What an install of one set must have left, and the check of a run."""

    def __init__(self, source, count):
        self.source = source
        self.names = payload.manifest_names(count)
        self.expected = {n: (os.path.getsize(os.path.join(source, n)), file_digest(os.path.join(source, n)))
                         for n in self.names}
        with open(os.path.join(source, payload.MANIFEST), "rb") as f:
            self.manifest = f.read().decode("latin-1")
        self.reference = None  # (install log, registry values) of setup.exe's warm-up run

    def check(self, contender, code):
        """The faults of the run just ended, as texts; none when it is right."""
        faults = []
        if code != 0:
            faults.append("exit code %d" % code)
        folder = unix_path(INSTALL_DIR)
        present = set(os.listdir(folder)) if os.path.isdir(folder) else set()
        wanted = set(self.names) | ({payload.MANIFEST} if contender.full else set())
        if present != wanted:
            faults.append("install folder holds %d files, %d expected (%d missing, %d extra)" % (
                len(present), len(wanted), len(wanted - present), len(present - wanted)))
        wrong = [n for n in self.names if n in present and self._differs(os.path.join(folder, n), n)]
        if wrong:
            faults.append("%d files differ from the payload, first %s" % (len(wrong), wrong[0]))
        if contender.full:
            faults += self._check_full(contender)
        return faults

    def _differs(self, path, name):
        size, digest = self.expected[name]
        return os.path.getsize(path) != size or file_digest(path) != digest

    def _check_full(self, contender):
        faults = []
        log = read_log() or ""
        values = registry_values()
        if self.reference is None:
            if contender.key != "setup":
                return ["no reference install of setup.exe"]
            folders, links = logged_items(log)
            if not log.startswith(self.manifest) or len(folders) != 1 or len(links) != SHORTCUT_COUNT:
                faults.append("setup.exe's install log is not the manifest, the group and %d shortcuts"
                              % SHORTCUT_COUNT)
            if sum(len(v) for v in values.values()) != REGISTRY_VALUE_COUNT:
                faults.append("setup.exe wrote %d registry values, %d expected" % (
                    sum(len(v) for v in values.values()), REGISTRY_VALUE_COUNT))
            self.reference = (log, values)
        else:
            ref_log, ref_values = self.reference
            if log != ref_log:
                faults.append("install log differs from setup.exe's")
            if values != ref_values:
                faults.append("registry values differ from setup.exe's: %r" % values)
        folders, links = logged_items(log)
        missing = [p for p in folders if not os.path.isdir(unix_path(p))]
        missing += [p for p in links if not os.path.isfile(unix_path(p))]
        if missing:
            faults.append("%d logged shortcuts or folders missing, first %s" % (len(missing), missing[0]))
        return faults


def run_set(name, bench_dir, rounds, results, faults):
    count, size, title = prepare.SETS[name]
    players = contenders(bench_dir) + ([EMPTY] if name == "fixed" else [])
    checker = Checker(prepare.payload_dir(bench_dir, name), count)
    print("\n%s: warm-up round, then %d rounds" % (title, rounds), flush=True)
    times = {c.key: [] for c in players}
    for round_index in range(-1, rounds):
        # Each round starts with another contender, so that none always
        # follows the same one; the warm-up starts with the reference.
        shift = max(round_index, 0) % len(players)
        order = players[shift:] + players[:shift]
        for contender in order:
            args, cwd = contender.command(name)
            os.sync()  # the previous run's writes are not this run's cost
            code, seconds = wine(args, cwd)
            problems = checker.check(contender, code) if contender is not EMPTY else []
            for problem in problems:
                faults.append("%s, %s, %s: %s" % (
                    title, contender.label, "warm-up" if round_index < 0 else "round %d" % (round_index + 1),
                    problem))
                print("   CHECK FAILED %s: %s" % (contender.label, problem), flush=True)
            if round_index >= 0:
                times[contender.key].append(seconds)
            clean_up(contender.full)
        if round_index >= 0:
            print("   round %d: %s" % (round_index + 1, ", ".join(
                "%s %.0f ms" % (c.key, times[c.key][-1] * 1000) for c in order)), flush=True)
    results[name] = (players, times)


def median_ms(samples):
    return statistics.median(samples) * 1000


def report(results, args, bench_dir, faults):
    out = []
    out.append("== Tavelon setup benchmark: %d rounds after a warm-up round, contenders alternated "
               "in each round, one wineserver, one prefix" % args.rounds)
    out.append(args.mode)
    out.append("Figures from a machine that may be loaded by other work; compare ratios within one run.")
    setup_size = os.path.getsize(os.path.join(args.release, "setup.exe"))
    out.append("Sizes: setup.exe %s bytes; NSIS 3.08 installer stub (%s) %s bytes" % (
        format(setup_size, ","), os.path.basename(NSIS_STUB),
        format(os.path.getsize(NSIS_STUB), ",") if os.path.exists(NSIS_STUB) else "?"))
    for name in [n for n in prepare.SETS if n in results]:
        players, times = results[name]
        count, size, title = prepare.SETS[name]
        floor = median_ms(times["floor"])
        empty = median_ms(times["empty"]) if "empty" in times else None
        out.append("")
        out.append("-- %s (and the 5 product files); medians of %d runs" % (title, args.rounds))
        header = "   %-18s %9s %9s %9s %8s" % ("contender", "median ms", "min ms", "max ms", "/ floor")
        if empty is not None:
            header += " %12s" % ("- empty, ms")
        out.append(header)
        for c in players:
            m = median_ms(times[c.key])
            line = "   %-18s %9.0f %9.0f %9.0f %8.2f" % (
                c.label, m, min(times[c.key]) * 1000, max(times[c.key]) * 1000, m / floor)
            if empty is not None:
                line += " %12.0f" % (m - empty)
            out.append(line)
        setup = median_ms(times["setup"])
        if empty is None:
            out.append("   setup.exe / floor: %.2f (target at most 1.05)" % (setup / floor))
        else:
            fixed = setup - empty
            for key, label in (("stored", "NSIS stored"), ("zlib", "NSIS zlib")):
                peer = median_ms(times[key]) - empty
                out.append("   setup.exe's fixed cost / %s's: %.0f / %.0f ms = %.2f (target at most 0.5)" % (
                    label, fixed, peer, fixed / peer if peer > 0 else float("nan")))
    out.append("")
    if faults:
        out.append("CHECKS FAILED (%d):" % len(faults))
        out += ["   " + f for f in faults]
    else:
        out.append("Every install matched the payload (file count, sizes, SHA-256); every setup.exe and "
                   "NSIS install left the same install log, shortcuts and registry values.")
    text = "\n".join(out)
    print("\n" + text)
    with open(os.path.join(bench_dir, "last-run.txt"), "w") as f:
        f.write(text + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bench-dir", required=True)
    parser.add_argument("--release", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sets", default=",".join(prepare.SETS))
    parser.add_argument("--mode", default="(how 32-bit code runs was not said)")
    args = parser.parse_args()
    names = [n for n in args.sets.split(",") if n]
    unknown = [n for n in names if n not in prepare.SETS]
    if unknown or not names or args.rounds < 1:
        parser.error("sets are %s; rounds at least 1" % ", ".join(prepare.SETS))
    results, faults = {}, []
    clean_up(True)
    for name in names:
        run_set(name, args.bench_dir, args.rounds, results, faults)
    report(results, args, args.bench_dir, faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
