#!/usr/bin/env python3
"""Installs each payload set with every contender, round by round, checks
each install against the payload and prints medians and ratios.

    rounds.py --bench-dir DIR --release DIR --rounds N --sets fixed,16k,1m
              --mode "how 32-bit code runs"

WINEPREFIX names a prefix whose wineserver is kept running (wineserver -p)
for the whole run; its C:\\bench holds links to DIR's payload, nsis and tools
folders (bench/run lays them). Every contender installs into the same folder
of that prefix, which is emptied again, with the shortcuts and registry keys,
after each run and check. A program that holds the desktop and does nothing
runs in the prefix all the while, so that Wine's system processes stay up.
One untimed warm-up round comes first; its setup.exe run is the reference
that every later setup.exe and NSIS run must match (install log, shortcuts,
registry values).
"""
import argparse
import hashlib
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import payload  # noqa: E402
import prepare  # noqa: E402

INSTALL_DIR = r"C:\Program Files (x86)\Tavelon 6"
# Where the bound contender saves its links (outside the install folder, so
# that the payload check sees only the payload).
LINK_DIR = r"C:\bench\links"
REGISTRY_KEYS = [
    r"HKLM\SOFTWARE\Orvane",
    r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Tavlo6.exe",
    r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tavelon 6",
]
# What the reference install must have made: values in the keys above, and
# shortcuts (the program group's four and the desktop's).
REGISTRY_VALUE_COUNT = 17
SHORTCUT_COUNT = 5
NSIS_STUB = "/usr/share/nsis/Stubs/zlib-x86-ansi"


def unix_path(windows_path):
    """A C: path of the prefix as a path of this machine."""
    drive, rest = windows_path[:2], windows_path[3:]
    assert drive.upper() == "C:", windows_path
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *rest.split("\\"))


def wineserver_pid():
    """The process id of the prefix's wineserver, or None. Wine names the
    server's working folder after the prefix's device and inode numbers."""
    info = os.stat(os.environ["WINEPREFIX"])
    name = "server-%x-%x" % (info.st_dev, info.st_ino)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.path.basename(os.readlink("/proc/%s/cwd" % pid)) == name and \
                    "wineserver" in os.readlink("/proc/%s/exe" % pid):
                return int(pid)
        except OSError:
            pass
    return None


def process_cpu_seconds(pid):
    """User and system time of a running process, or 0 when it can't be read."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, TypeError):
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def children_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def wine(args, cwd, server):
    """Runs a Windows program to its end; returns its exit code, the time it
    took, and the processor time that it and the wineserver used."""
    cpu_before = children_cpu_seconds() + process_cpu_seconds(server)
    start = time.perf_counter()
    process = subprocess.Popen(["wine"] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A wait with a time-out would poll in steps of up to 50 ms; a timer ends
    # a hung program instead, and the wait blocks until the exit.
    limit = threading.Timer(900, process.kill)
    limit.start()
    code = process.wait()
    wall = time.perf_counter() - start
    limit.cancel()
    cpu = children_cpu_seconds() + process_cpu_seconds(server) - cpu_before
    return code, wall, cpu


class Contender:
    def __init__(self, key, label, full, command, over=None, changed=False):
        self.key = key
        self.label = label
        self.full = full  # makes shortcuts, registry values and the install log
        self.command = command  # set name -> (wine arguments, working folder)
        # A contender whose untimed run first installs the payload, so that
        # this one installs over existing files (a re-install).
        self.over = over
        # Whether every installed file is then changed (other bytes, a new
        # time, the same size), as another release of the same files would
        # leave them: the re-install has to replace each one. Otherwise the
        # files are as the untimed run left them (a repair).
        self.changed = changed


def change_installed_files(names):
    """Turns each installed payload file into one of another release: its
    first byte inverted, its time now."""
    folder = unix_path(INSTALL_DIR)
    for name in names:
        with open(os.path.join(folder, name), "r+b") as f:
            first = f.read(1)
            if first:
                f.seek(0)
                f.write(bytes([first[0] ^ 0xFF]))


def contenders(bench_dir):
    def setup(name):
        return [r"C:\bench\payload\%s\setup.exe" % name, "-s"], prepare.payload_dir(bench_dir, name)

    def nsis(compression):
        return lambda name: ([r"C:\bench\nsis\%s-%s.exe" % (name, compression), "/S"], None)

    def floor(name):
        return [r"C:\bench\tools\floor.exe", r"C:\bench\payload\%s" % name, INSTALL_DIR], None

    def bound(name):
        return [r"C:\bench\tools\bound.exe", r"C:\bench\payload\%s" % name, INSTALL_DIR, LINK_DIR], None

    first_setup = Contender("setup", "setup.exe -s", True, setup)
    first_floor = Contender("floor", "floor (CopyFileA)", False, floor)
    first_bound = Contender("bound", "floor + 5 links", False, bound)
    first_stored = Contender("stored", "NSIS stored", True, nsis("stored"))
    return [
        first_setup,
        first_stored,
        Contender("zlib", "NSIS zlib", True, nsis("zlib")),
        first_floor,
        first_bound,
        Contender("setup-again", "setup.exe -s again", True, setup, over=first_setup, changed=True),
        Contender("floor-again", "floor again", False, floor, over=first_floor, changed=True),
        Contender("bound-again", "floor + links again", False, bound, over=first_bound, changed=True),
        Contender("stored-again", "NSIS stored again", True, nsis("stored"), over=first_stored, changed=True),
        Contender("setup-repair", "setup.exe -s repair", True, setup, over=first_setup),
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


def dated_alike(values):
    """The values with the uninstall entry's install date (YYYYMMDD) left
    out: a run that goes past midnight, or an NSIS installer made on another
    day, is still the same install."""
    return {key: {name: data for name, data in found.items()
                  if not (name == "InstallDate" and re.fullmatch(r"[0-9]{8}", data))}
            for key, found in values.items()}


def logged_items(log_text):
    """The program group folder and the shortcut files an install log names."""
    folders, links = [], []
    for line in log_text.splitlines():
        for prefix, found in (("Made Dir: ", folders), ("Shell Link: ", links)):
            # Only paths on the prefix's C: drive can be looked at.
            if line.startswith(prefix) and line[len(prefix):len(prefix) + 3].upper() == "C:\\":
                found.append(line[len(prefix):])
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
            try:
                os.rmdir(unix_path(folder))  # as an uninstaller would: only when empty
            except OSError:
                pass
    shutil.rmtree(unix_path(INSTALL_DIR), ignore_errors=True)
    shutil.rmtree(unix_path(LINK_DIR), ignore_errors=True)
    if full:
        for key in REGISTRY_KEYS:
            subprocess.run(["wine", "reg", "delete", key, "/f", "/reg:32"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Checker:
    """What an install of one set must have left, and the check of a run."""

    def __init__(self, source, names):
        self.source = source
        self.names = names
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
        if contender.key in ("bound", "bound-again"):
            links_folder = unix_path(LINK_DIR)
            saved = [n for n in os.listdir(links_folder) if n.endswith(".lnk")] \
                if os.path.isdir(links_folder) else []
            if len(saved) != SHORTCUT_COUNT:
                faults.append("%d links saved, %d expected" % (len(saved), SHORTCUT_COUNT))
        return faults

    def _differs(self, path, name):
        size, digest = self.expected[name]
        return os.path.getsize(path) != size or file_digest(path) != digest

    def _check_full(self, contender):
        faults = []
        log = read_log() or ""
        values = registry_values()
        if self.reference is None:
            if contender.key not in ("setup", "real-setup"):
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
            if dated_alike(values) != dated_alike(ref_values):
                faults.append("registry values differ from setup.exe's: %r" % values)
        folders, links = logged_items(log)
        missing = [p for p in folders if not os.path.isdir(unix_path(p))]
        missing += [p for p in links if not os.path.isfile(unix_path(p))]
        if missing:
            faults.append("%d logged shortcuts or folders missing, first %s" % (len(missing), missing[0]))
        return faults


def run_set(name, bench_dir, rounds, server, results, faults):
    count, size, title = prepare.SETS[name]
    players = contenders(bench_dir) + ([EMPTY] if name == "fixed" else [])
    checker = Checker(prepare.payload_dir(bench_dir, name), payload.manifest_names(count))
    print("\n%s: warm-up round, then %d rounds (elapsed ms / processor ms)" % (title, rounds), flush=True)
    samples = {c.key: [] for c in players}  # (elapsed, processor) seconds per round
    for round_index in range(-1, rounds):
        # Each round starts with another contender, so that none always
        # follows the same one; the warm-up starts with the reference.
        shift = max(round_index, 0) % len(players)
        order = players[shift:] + players[:shift]
        for contender in order:
            if contender.over is not None:
                wine(*contender.over.command(name), server)  # untimed: the files are then there
                if contender.changed:
                    change_installed_files(checker.names)
            args, cwd = contender.command(name)
            os.sync()  # the previous run's writes are not this run's cost
            code, wall, cpu = wine(args, cwd, server)
            problems = checker.check(contender, code) if contender is not EMPTY else []
            for problem in problems:
                faults.append("%s, %s, %s: %s" % (
                    title, contender.label, "warm-up" if round_index < 0 else "round %d" % (round_index + 1),
                    problem))
                print("   CHECK FAILED %s: %s" % (contender.label, problem), flush=True)
            if round_index >= 0:
                samples[contender.key].append((wall, cpu))
            clean_up(contender.full)
        if round_index >= 0:
            print("   round %d: %s" % (round_index + 1, ", ".join(
                "%s %.0f/%.0f" % (c.key, samples[c.key][-1][0] * 1000, samples[c.key][-1][1] * 1000)
                for c in order)), flush=True)
    results[name] = (players, samples)


def wine_peak(args, cwd):
    """Runs a Windows program to its end; returns its exit code and the peak
    resident set of its Linux process in KB (Wine's and, when emulated, the
    emulator's own memory included, and that of the processes it started
    and waited for)."""
    process = subprocess.Popen(["wine"] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_maxrss


def unpacked_folders():
    """Folders the bundle's loader made in the temporary folder and left."""
    temp = unix_path(r"C:\users\%s\Temp" % os.environ.get("USER", "root"))
    return [n for n in os.listdir(temp) if n.startswith("Tav") and os.path.isdir(os.path.join(temp, n))] \
        if os.path.isdir(temp) else []


def real_rounds(bench_dir, rounds, server, faults):
    """The real payload installed silently from the release folder, from the
    bundle and by NSIS with solid LZMA, round by round; then each of the
    last two once more for its peak memory."""
    name = prepare.REAL_SET
    source = prepare.payload_dir(bench_dir, name)
    players = [
        Contender("real-setup", "setup.exe -s (folder)", True,
                  lambda _: ([r"C:\bench\payload\%s\setup.exe" % name, "-s"], source)),
        Contender("bundle", "bundle -s", True, lambda _: ([r"C:\bench\bundle\%s.exe" % name, "-s"], None)),
        Contender("lzma", "NSIS LZMA solid", True, lambda _: ([r"C:\bench\nsis\%s-lzma.exe" % name, "/S"], None)),
    ]
    checker = Checker(source, payload.real_names())
    print("\n%s: warm-up round, then %d rounds (elapsed ms / processor ms)" % (prepare.REAL_TITLE, rounds),
          flush=True)
    samples = {c.key: [] for c in players}
    for round_index in range(-1, rounds):
        shift = max(round_index, 0) % len(players)
        for contender in players[shift:] + players[:shift]:
            args, cwd = contender.command(name)
            os.sync()
            code, wall, cpu = wine(args, cwd, server)
            problems = checker.check(contender, code)
            if contender.key == "bundle" and unpacked_folders():
                problems.append("unpacked folders left: %s" % ", ".join(unpacked_folders()))
            for problem in problems:
                faults.append("%s, %s, %s: %s" % (prepare.REAL_TITLE, contender.label,
                                                  "warm-up" if round_index < 0 else "round %d" % (round_index + 1),
                                                  problem))
                print("   CHECK FAILED %s: %s" % (contender.label, problem), flush=True)
            if round_index >= 0:
                samples[contender.key].append((wall, cpu))
            clean_up(contender.full)
        if round_index >= 0:
            print("   round %d: %s" % (round_index + 1, ", ".join(
                "%s %.0f/%.0f" % (c.key, samples[c.key][-1][0] * 1000, samples[c.key][-1][1] * 1000)
                for c in players)), flush=True)
    peaks = {}
    for contender in players[1:]:
        args, cwd = contender.command(name)
        code, peaks[contender.key] = wine_peak(args, cwd)
        if code != 0:
            faults.append("%s, %s, memory run: exit code %d" % (prepare.REAL_TITLE, contender.label, code))
        clean_up(contender.full)
    return players, samples, peaks


def real_report(bench_dir, players, samples, peaks, rounds):
    name = prepare.REAL_SET
    source = prepare.payload_dir(bench_dir, name)
    files = payload.real_names()
    payload_bytes = sum(os.path.getsize(os.path.join(source, n)) for n in files + [payload.SETUP, payload.MANIFEST])
    bundle = os.path.getsize(prepare.bundle_path(bench_dir))
    nsis = os.path.getsize(prepare.installer_path(bench_dir, name, "lzma"))
    xz = os.path.getsize(prepare.xz_path(bench_dir))
    loader = os.path.getsize(os.path.join(os.path.dirname(os.path.abspath(bench_dir)), "tavloader.exe"))

    def seconds(path):
        return open(path + ".seconds").read().strip() if os.path.exists(path + ".seconds") else "?"

    out = ["", "-- %s: %d files, %s bytes (with setup.exe and the manifest), medians of %d rounds" % (
        prepare.REAL_TITLE, len(files), format(payload_bytes, ","), rounds)]
    out.append("   %-22s %7s %7s %7s   %9s" % ("contender", "median", "min", "max", "processor"))
    for c in players:
        walls = [x[0] * 1000 for x in samples[c.key]]
        out.append("   %-22s %7.0f %7.0f %7.0f   %9.0f" % (c.label, median_ms(samples[c.key], 0), min(walls),
                                                          max(walls), median_ms(samples[c.key], 1)))
    b, n = ([median_ms(samples[k], i) for i in (0, 1)] for k in ("bundle", "lzma"))
    s = [median_ms(samples["real-setup"], i) for i in (0, 1)]
    out.append("   install time, bundle / NSIS LZMA solid: %.2f elapsed, %.2f processor (target at most 0.9)" % (
        ratio(b[0], n[0]), ratio(b[1], n[1])))
    out.append("   bundle / setup.exe from the folder: %.2f elapsed (the unpacking's cost)" % ratio(b[0], s[0]))
    out.append("   sizes: bundle %s bytes (loader %s, before the payload; target at most 78,848, as the loader test bounds it); "
               "NSIS LZMA solid %s; xz -9 of a tar %s" % (format(bundle, ","), format(loader, ","),
                                                          format(nsis, ","), format(xz, ",")))
    out.append("   bundle / NSIS LZMA solid: %.3f (target at most 0.97); bundle / xz -9: %.3f" % (
        ratio(bundle, nsis), ratio(bundle, xz)))
    out.append("   made in: bundle %s s (the writer under Wine), xz -9 %s s (native)" % (
        seconds(prepare.bundle_path(bench_dir)), seconds(prepare.xz_path(bench_dir))))
    out.append("   peak resident memory of the installer's process (Linux's count: Wine's and the emulator's own "
               "memory included): bundle %s KB (with the setup.exe it waits for), NSIS LZMA solid %s KB" % (
                   format(peaks.get("bundle", 0), ","), format(peaks.get("lzma", 0), ",")))
    return out


def first_page_rounds(bench_dir, rounds):
    """Times setup.exe and NSIS's page installer from their start to their
    first page painted, alternately, one untimed warm-up each first; returns
    {label: [ms, ...]} and the faults."""
    name = prepare.FIRST_PAGE_SET
    programs = [
        ("setup.exe", r"C:\bench\payload\%s\setup.exe" % name),
        ("NSIS", r"C:\bench\nsis\%s-page.exe" % name),
    ]
    result = os.path.join(bench_dir, "first-page.txt")
    times, faults = {label: [] for label, _ in programs}, []
    print("\nTime to the first page: warm-up round, then %d rounds (ms)" % rounds, flush=True)
    for round_index in range(-1, rounds):
        order = programs if round_index % 2 == 0 else programs[::-1]
        for label, program in order:
            if os.path.exists(result):
                os.remove(result)
            code, _, _ = wine([r"C:\bench\tools\first_page.exe", r"Z:" + result.replace("/", "\\"), program],
                              None, None)
            clean_up(False)
            if code != 0 or not os.path.exists(result):
                faults.append("time to the first page, %s: no page came (exit code %d)" % (label, code))
                continue
            with open(result) as f:
                ms = float(f.read())
            if round_index >= 0:
                times[label].append(ms)
        if round_index >= 0:
            print("   round %d: %s" % (round_index + 1, ", ".join(
                "%s %.0f" % (label, times[label][-1]) for label, _ in order if times[label])), flush=True)
    return times, faults


def first_page_report(times):
    if any(not t for t in times.values()):
        return ["", "-- Time to the first page: not measured (see the failed checks)"]
    setup, nsis = (statistics.median(times[k]) for k in ("setup.exe", "NSIS"))
    return [
        "",
        "-- Time to the first page (from the start of the program to its first page painted: shown "
        "with its page, nothing left to paint), ms, %d rounds" % len(times["setup.exe"]),
        "   %-18s %7s %7s %7s" % ("program", "median", "min", "max"),
        "   %-18s %7.0f %7.0f %7.0f" % ("setup.exe", setup, min(times["setup.exe"]), max(times["setup.exe"])),
        "   %-18s %7.0f %7.0f %7.0f" % ("NSIS (zlib, pages)", nsis, min(times["NSIS"]), max(times["NSIS"])),
        "   setup.exe / NSIS: %.2f" % ratio(setup, nsis),
    ]


def median_ms(samples, which):
    return statistics.median(s[which] for s in samples) * 1000


def ratio(a, b):
    return a / b if b > 0 else float("nan")


def set_report(name, players, samples, rounds):
    count, size, title = prepare.SETS[name]
    fixed = "empty" in samples
    floor = [median_ms(samples["floor"], i) for i in (0, 1)]
    empty = [median_ms(samples["empty"], i) for i in (0, 1)] if fixed else [0, 0]
    out = ["", "-- %s (and the 5 product files), medians of %d rounds" % (title, rounds)]
    less_empty = " - empty" if fixed else ""
    out.append("   %-18s %s %s" % ("", ("elapsed, ms" + " " * 40)[:36 + len(less_empty)], "processor, ms"))
    out.append("   %-18s %7s %7s %7s %7s%s   %7s %7s%s" % (
        "contender", "median", "min", "max", "/ floor", less_empty, "median", "/ floor", less_empty))
    for c in players:
        wall, cpu = (median_ms(samples[c.key], i) for i in (0, 1))
        walls = [s[0] * 1000 for s in samples[c.key]]
        line = "   %-18s %7.0f %7.0f %7.0f %7.2f" % (c.label, wall, min(walls), max(walls), ratio(wall, floor[0]))
        if fixed:
            line += " %8.0f" % (wall - empty[0])
        line += "   %7.0f %7.2f" % (cpu, ratio(cpu, floor[1]))
        if fixed:
            line += " %8.0f" % (cpu - empty[1])
        out.append(line)
    setup = [median_ms(samples["setup"], i) for i in (0, 1)]
    bound = [median_ms(samples["bound"], i) for i in (0, 1)]
    again = [median_ms(samples["setup-again"], i) for i in (0, 1)]
    floor_again = [median_ms(samples["floor-again"], i) for i in (0, 1)]
    stored_again = [median_ms(samples["stored-again"], i) for i in (0, 1)]
    repair = [median_ms(samples["setup-repair"], i) for i in (0, 1)]
    bound_again = [median_ms(samples["bound-again"], i) for i in (0, 1)]
    out.append("   re-install over changed files: setup.exe -s again / floor again: %.2f elapsed, %.2f "
               "processor (target at most 1.3); setup.exe -s again / NSIS stored again: %.2f elapsed, "
               "%.2f processor (target at most 1.0); setup.exe -s again / setup.exe -s: %.2f elapsed, "
               "%.2f processor" % (
                   ratio(again[0], floor_again[0]), ratio(again[1], floor_again[1]),
                   ratio(again[0], stored_again[0]), ratio(again[1], stored_again[1]),
                   ratio(again[0], setup[0]), ratio(again[1], setup[1])))
    out.append("   repair of an intact install: setup.exe -s repair / floor again: %.2f elapsed, %.2f "
               "processor" % (ratio(repair[0], floor_again[0]), ratio(repair[1], floor_again[1])))
    out.append("   setup.exe -s again / (floor + links again): %.2f elapsed, %.2f processor (the least that "
               "replaces with CopyFileA and saves the links again as the install must)" % (
                   ratio(again[0], bound_again[0]), ratio(again[1], bound_again[1])))
    if not fixed:
        out.append("   setup.exe / floor: %.2f elapsed, %.2f processor (target at most 1.05)" % (
            ratio(setup[0], floor[0]), ratio(setup[1], floor[1])))
        out.append("   floor + 5 links / floor: %.2f elapsed, %.2f processor (the least that copies with "
                   "CopyFileA and saves the links as the install must)" % (
                       ratio(bound[0], floor[0]), ratio(bound[1], floor[1])))
        out.append("   setup.exe / (floor + 5 links): %.2f elapsed, %.2f processor" % (
            ratio(setup[0], bound[0]), ratio(setup[1], bound[1])))
        return out
    for key, label in (("stored", "NSIS stored"), ("zlib", "NSIS zlib")):
        peer = [median_ms(samples[key], i) for i in (0, 1)]
        for who, own in (("setup.exe", setup), ("floor + 5 links", bound)):
            out.append("   %s's fixed cost / %s's: %.2f elapsed (%.0f / %.0f ms), %.2f processor "
                       "(%.0f / %.0f ms)%s" % (
                           who, label, ratio(own[0] - empty[0], peer[0] - empty[0]), own[0] - empty[0],
                           peer[0] - empty[0], ratio(own[1] - empty[1], peer[1] - empty[1]),
                           own[1] - empty[1], peer[1] - empty[1],
                           " (target at most 0.5)" if who == "setup.exe" else ""))
    return out


def report(results, first_page, args, bench_dir, faults):
    out = []
    out.append("== Tavelon setup benchmark: %d rounds after a warm-up round, contenders alternated "
               "in each round, one wineserver, one prefix" % args.rounds)
    out.append(args.mode)
    out.append("Elapsed: wall-clock time of the wine command. Processor: user and system time of that "
               "process and of the wineserver.")
    out.append("The machine may be loaded by other work: compare ratios within one run, not figures "
               "across runs.")
    setup_size = os.path.getsize(os.path.join(args.release, "setup.exe"))
    out.append("Sizes: setup.exe %s bytes; NSIS 3.08 installer stub (%s) %s bytes" % (
        format(setup_size, ","), os.path.basename(NSIS_STUB),
        format(os.path.getsize(NSIS_STUB), ",") if os.path.exists(NSIS_STUB) else "?"))
    for name in [n for n in prepare.SETS if n in results]:
        out += set_report(name, *results[name], args.rounds)
    if prepare.REAL_SET in results:
        out += real_report(args.bench_dir, *results[prepare.REAL_SET], args.rounds)
    if first_page is not None:
        out += first_page_report(first_page)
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
    unknown = [n for n in names if n not in prepare.SETS and n != prepare.REAL_SET]
    if unknown or not names or args.rounds < 1:
        parser.error("sets are %s; rounds at least 1" % ", ".join(list(prepare.SETS) + [prepare.REAL_SET]))
    server = wineserver_pid()
    if server is None:
        print("No wineserver of the prefix found: processor times leave the server's out.")
    # While a program runs in the prefix, Wine keeps its system processes
    # running, as Windows does; otherwise whichever contender comes after a
    # pause would pay for starting them again.
    keeper = subprocess.Popen(["wine", r"C:\bench\tools\idle.exe"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    results, faults, first_page = {}, [], None
    try:
        clean_up(True)
        for name in names:
            if name == prepare.REAL_SET:
                results[name] = real_rounds(args.bench_dir, args.rounds, server, faults)
                continue
            run_set(name, args.bench_dir, args.rounds, server, results, faults)
        if prepare.FIRST_PAGE_SET in names:
            first_page, page_faults = first_page_rounds(args.bench_dir, args.rounds)
            faults += page_faults
    finally:
        keeper.kill()
        keeper.wait()
    report(results, first_page, args, args.bench_dir, faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
