#!/usr/bin/env python3
"""Where setup.exe's time goes, in four views.

    profile.py --bench-dir DIR --rounds N --mode "how 32-bit code runs"

1. Calls per file: setup.exe and the floor copier install 10 and 30 files;
   the difference, divided by 20, is what one more file costs: the Win32
   calls the program itself makes (Wine's relay log), the NT calls of the
   whole process (relay log), and the Linux system calls of the program's
   process and of the wineserver (strace -c).
2. Phases of setup.exe -s, from a relay log of a few marker calls with
   time stamps: start-up, file placement, COM and shortcuts, registration,
   exit.
3. The cost of each of setup.exe's per-file calls besides CopyFileA, in the
   2000-file folder: probe.exe copies like the floor and adds the chosen
   calls, or copies with CopyFileA's fail-if-exists flag on; rounds
   alternate.
4. The cost of saving five shortcuts as the program does (IPersistFile) and
   through IPersistStream onto a file stream.

Runs in the prefix that bench/profile prepares (WINEPREFIX, server kept
running), like rounds.py. Writes the report to DIR/last-profile.txt too.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import payload  # noqa: E402
import prepare  # noqa: E402
import rounds  # noqa: E402

SMALL, LARGE = 10, 30
DEBUG_KEY = r"HKCU\Software\Wine\Debug"
# Calls that mark the phases of a silent install: the manifest opened, the
# threads started (the shell's warm-up, then placement's two workers), COM
# started on the install's thread for the shortcuts, each of Wine's helper
# processes (one per saved shortcut), the first registry key, the end.
MARKERS = ["msvcrt._wfopen", "kernel32.CreateThread", "ole32.CoInitialize", "kernel32.CreateProcessW",
           "advapi32.RegCreateKeyW", "msvcrt.exit"]
PROBES = [("-", "CopyFileA alone (the floor)"),
          ("P", "+ GetFileAttributesA(destination)"),
          ("F", "+ FindFirstFileA/FindNextFileA/FindClose(source)"),
          ("S", "+ GetFileAttributesA(source)"),
          ("D", "+ GetFileAttributesA(install folder)"),
          ("N", "CopyFileA(fail-if-exists) alone"),
          ("DN", "GetFileAttributesA(install folder) + CopyFileA(fail-if-exists): the placement "
                 "before the workers, for a new file of a plain name"),
          ("H", "copied through handles as placement now copies (68 KB buffer, time and attributes "
                "through the handle), one thread")]

CALL = re.compile(r"^(?:[0-9.]+:)?[0-9a-f]{4}:Call ([A-Za-z0-9_]+\.[A-Za-z0-9_]+)\(.*\) ret=([0-9a-f]{8})$")


def image_range(path):
    """(first, end) addresses of a PE image at its preferred base."""
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = int.from_bytes(data[0x3C:0x40], "little")
    optional = pe + 24
    base = int.from_bytes(data[optional + 28:optional + 32], "little")
    size = int.from_bytes(data[optional + 56:optional + 60], "little")
    return base, base + size


def quiet_wine(args, env=None, stderr=subprocess.DEVNULL):
    return subprocess.run(["wine"] + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=stderr, env=env).returncode


def relay_counts(args, exe_range):
    """Calls made by the program's own code, and NT calls of the process."""
    env = dict(os.environ, WINEDEBUG="+relay")
    with tempfile.TemporaryFile("w+", errors="replace") as log:
        quiet_wine(args, env, stderr=log)
        log.seek(0)
        own, nt = {}, {}
        for line in log:
            match = CALL.match(line.rstrip("\n"))
            if not match:
                continue
            name, ret = match.group(1), int(match.group(2), 16)
            if exe_range[0] <= ret < exe_range[1]:
                own[name] = own.get(name, 0) + 1
            if name.startswith("ntdll.Nt"):
                nt[name] = nt.get(name, 0) + 1
    return own, nt


def strace_table(path):
    """{system call: count} from the tables of strace -c, all modes added."""
    counts = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and parts[3].isdigit() and parts[-1] != "total":
                counts[parts[-1]] = counts.get(parts[-1], 0) + int(parts[3])
    return counts


def strace_counts(args, server):
    """Linux system calls of the program's process and of the wineserver."""
    with tempfile.TemporaryDirectory() as folder:
        client_out = os.path.join(folder, "client")
        server_out = os.path.join(folder, "server")
        watcher = subprocess.Popen(["strace", "-c", "-o", server_out, "-p", str(server)],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   text=True)
        watcher.stderr.readline()  # "Process N attached"
        subprocess.run(["strace", "-f", "-c", "-o", client_out, "wine"] + args, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        watcher.send_signal(signal.SIGINT)
        watcher.wait()
        return strace_table(client_out), strace_table(server_out)


def per_file(small, large):
    names = set(small) | set(large)
    return {n: (large.get(n, 0) - small.get(n, 0)) / (LARGE - SMALL) for n in names}


def top(counts, limit):
    rows = sorted(((v, k) for k, v in counts.items() if abs(v) >= 0.5), reverse=True)[:limit]
    return ["%7.1f  %s" % (v, k) for v, k in rows]


def side_by_side(title_a, rows_a, title_b, rows_b, width=46):
    out = ["   %-*s %s" % (width, title_a, title_b)]
    for i in range(max(len(rows_a), len(rows_b))):
        a = rows_a[i] if i < len(rows_a) else ""
        b = rows_b[i] if i < len(rows_b) else ""
        out.append("   %-*s %s" % (width, a, b))
    return out


def calls_per_file(bench_dir, release, server):
    for count in (SMALL, LARGE):
        payload.make_payload(release, prepare.payload_dir(bench_dir, "calls%d" % count), count, 16 * 1024)
    players = {c.key: c for c in rounds.contenders(bench_dir)}
    ranges = {"setup": image_range(os.path.join(release, "setup.exe")),
              "floor": image_range(os.path.join(bench_dir, "tools", "floor.exe"))}
    found = {}
    for key in ("setup", "floor"):
        contender = players[key]
        views = []
        for count in (SMALL, LARGE):
            args, _ = contender.command("calls%d" % count)
            quiet_wine(args)  # warm: the logs then hold no first-run work
            rounds.clean_up(contender.full)
            own, nt = relay_counts(args, ranges[key])
            rounds.clean_up(contender.full)
            client, wineserver = strace_counts(args, server)
            rounds.clean_up(contender.full)
            views.append((own, nt, client, wineserver))
        found[key] = [per_file(a, b) for a, b in zip(*views)]
    out = ["", "-- 1. What one more file costs (runs of %d and %d files, difference / %d)" % (
        SMALL, LARGE, LARGE - SMALL)]
    titles = ["Win32 calls made by the program's code", "NT calls of the whole process",
              "Linux system calls of the program's process", "Linux system calls of the wineserver"]
    for index, title in enumerate(titles):
        out.append("")
        out.append("   %s:" % title)
        setup, floor = found["setup"][index], found["floor"][index]
        out += side_by_side("setup.exe (total %.1f)" % sum(setup.values()), top(setup, 14),
                            "floor (total %.1f)" % sum(floor.values()), top(floor, 14))
    return out


def phase_times(log_path):
    """Phase boundaries (ms) from a relay log with time stamps, or None."""
    stamps = {}
    first = last = None
    helpers = 0
    pattern = re.compile(r"^([0-9]+\.[0-9]+):[0-9a-f]{4}:(Call|Ret) +(\S+)")
    with open(log_path, errors="replace") as f:
        for line in f:
            match = pattern.match(line)
            if not match:
                continue
            stamp, kind, what = float(match.group(1)) * 1000, match.group(2), match.group(3)
            first = stamp if first is None else first
            last = stamp
            if kind != "Call":
                continue
            name = what.split("(")[0].lower()
            if name == "msvcrt._wfopen" and "TavUnInst.log" in line and '"rb"' in line:
                stamps.setdefault("manifest", stamp)
            elif name == "kernel32.createthread":
                stamps.setdefault("threads", stamp)
            elif name == "ole32.coinitialize":
                stamps.setdefault("com", stamp)
            elif name == "kernel32.createprocessw":
                helpers += 1
            elif name == "advapi32.regcreatekeyw":
                stamps.setdefault("registry", stamp)
            elif name == "msvcrt.exit":
                stamps.setdefault("exit", stamp)
    if first is None or len(stamps) < 4:
        return None
    return {
        "start-up (libraries, static objects, options)": stamps["manifest"] - first,
        "install folder and log, up to the threads' start": stamps.get("threads", stamps["manifest"])
        - stamps["manifest"],
        "file placement (and the warm-up beside it)": stamps["com"] - stamps.get("threads", stamps["manifest"]),
        "COM start-up and the shortcuts": stamps["registry"] - stamps["com"],
        "registration (16 registry values)": stamps["exit"] - stamps["registry"],
        "exit (objects, libraries)": last - stamps["exit"],
        "in the process, in all": last - first,
        "helpers": helpers,
    }


def phases(bench_dir, server, names, count):
    setup = rounds.contenders(bench_dir)[0]
    out = []
    include = ";".join(MARKERS)
    quiet_wine(["reg", "add", DEBUG_KEY, "/v", "RelayInclude", "/t", "REG_SZ", "/d", include, "/f"])
    try:
        for name in names:
            runs, walls = [], []
            for index in range(count + 1):
                args, cwd = setup.command(name)
                with tempfile.NamedTemporaryFile("w", delete=False) as log:
                    env = dict(os.environ, WINEDEBUG="+timestamp,+relay")
                    start = time.perf_counter()
                    subprocess.run(["wine"] + args, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=log, env=env)
                    wall = (time.perf_counter() - start) * 1000
                times = phase_times(log.name)
                os.remove(log.name)
                rounds.clean_up(True)
                if index > 0 and times is not None:  # the first warms up
                    runs.append(times)
                    walls.append(wall)
            title = prepare.SETS[name][2]
            out += ["", "   %s, medians of %d runs:" % (title, len(runs))]
            if not runs:
                out.append("      (no usable relay log)")
                continue
            for key in runs[0]:
                if key == "helpers":
                    continue
                out.append("      %-50s %7.0f ms" % (key, statistics.median(r[key] for r in runs)))
            inside = statistics.median(r["in the process, in all"] for r in runs)
            out.append("      %-50s %7.0f ms" % ("the wine command, in all (elapsed)", statistics.median(walls)))
            out.append("      %-50s %7.0f ms" % ("so outside the process's own code (loader, server)",
                                                 statistics.median(walls) - inside))
            out.append("      helper processes started (Wine's menu builder, one per shortcut): %d" % (
                statistics.median(r["helpers"] for r in runs)))
    finally:
        quiet_wine(["reg", "delete", DEBUG_KEY, "/v", "RelayInclude", "/f"])
    return ["", "-- 2. Phases of setup.exe -s (relay log of a few marker calls, with time stamps)"] + out


def probes(bench_dir, server, name, count):
    samples = {calls: [] for calls, _ in PROBES}
    order = [calls for calls, _ in PROBES]
    for index in range(-1, count):
        shift = max(index, 0) % len(order)
        for calls in order[shift:] + order[:shift]:
            os.sync()
            code, wall, cpu = rounds.wine([r"C:\bench\tools\probe.exe", calls, r"C:\bench\payload\%s" % name,
                                           rounds.INSTALL_DIR], None, server)
            rounds.clean_up(False)
            if index >= 0 and code == 0:
                samples[calls].append((wall, cpu))
    title = prepare.SETS[name][2]
    out = ["", "-- 3. setup.exe's other per-file calls, one at a time, %s into one folder "
           "(medians of %d rounds)" % (title, count),
           "   %-52s %9s %9s %9s %9s" % ("calls for each file", "elapsed", "/ floor", "processor", "/ floor")]
    base = [statistics.median(s[i] for s in samples["-"]) for i in (0, 1)]
    for calls, label in PROBES:
        if not samples[calls]:
            out.append("   %-52s (failed)" % label)
            continue
        wall, cpu = (statistics.median(s[i] for s in samples[calls]) for i in (0, 1))
        out.append("   %-52s %6.0f ms %9.2f %6.0f ms %9.2f" % (
            label, wall * 1000, wall / base[0], cpu * 1000, cpu / base[1]))
    return out


def shortcut_costs(server, count):
    folder = r"C:\bench-links"
    samples = {"file": [], "stream": [], "empty": []}
    for index in range(-1, count):
        for mode in samples:
            shutil.rmtree(rounds.unix_path(folder), ignore_errors=True)
            os.makedirs(rounds.unix_path(folder))
            args = ([r"C:\bench\tools\empty.exe"] if mode == "empty"
                    else [r"C:\bench\tools\shortcut_cost.exe", mode, folder])
            code, wall, cpu = rounds.wine(args, None, server)
            if index >= 0 and code == 0:
                samples[mode].append((wall, cpu))
    shutil.rmtree(rounds.unix_path(folder), ignore_errors=True)
    labels = {"file": "IPersistFile::Save (as setup.exe)", "stream": "IPersistStream::Save onto a file stream",
              "empty": "empty program"}
    out = ["", "-- 4. Five shortcuts, saved two ways (medians of %d rounds)" % count,
           "   %-42s %9s %9s %9s" % ("", "elapsed", "min", "processor")]
    for mode, label in labels.items():
        if not samples[mode]:
            out.append("   %-42s (failed)" % label)
            continue
        walls = [s[0] * 1000 for s in samples[mode]]
        out.append("   %-42s %6.0f ms %6.0f ms %6.0f ms" % (
            label, statistics.median(walls), min(walls), statistics.median(s[1] for s in samples[mode]) * 1000))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bench-dir", required=True)
    parser.add_argument("--release", required=True)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--mode", default="(how 32-bit code runs was not said)")
    args = parser.parse_args()
    server = rounds.wineserver_pid()
    if server is None:
        sys.exit("No running wineserver of the prefix found")
    keeper = subprocess.Popen(["wine", r"C:\bench\tools\idle.exe"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = ["== Where setup.exe's time goes", args.mode,
           "The machine may be loaded by other work; relay logging and strace slow the runs they watch."]
    print("\n".join(out), flush=True)
    try:
        rounds.clean_up(True)
        for step in (lambda: calls_per_file(args.bench_dir, args.release, server),
                     lambda: phases(args.bench_dir, server, ["fixed", "16k"], args.rounds),
                     lambda: probes(args.bench_dir, server, "16k", args.rounds),
                     lambda: shortcut_costs(server, args.rounds)):
            part = step()
            print("\n".join(part), flush=True)
            out += part
    finally:
        keeper.kill()
        keeper.wait()
    with open(os.path.join(args.bench_dir, "last-profile.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
