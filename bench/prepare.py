#!/usr/bin/env python3
"""The payload sets and their NSIS installers, made when missing or stale.

    prepare.py RELEASE_DIR BENCH_DIR SET[,SET...]

Payloads go to BENCH_DIR/payload/SET, installers to BENCH_DIR/nsis, the
bundle of the real set and its xz -9 comparison to BENCH_DIR/bundle.
"""
import os
import subprocess
import sys
import time

import nsis_script
import payload

KB = 1024
MB = 1024 * KB
# name: (count, size of each generated file, title)
SETS = {
    "fixed": (20, 16 * KB, "20 x 16 KB"),
    "16k": (2000, 16 * KB, "2000 x 16 KB"),
    "1m": (200, 1 * MB, "200 x 1 MB"),
}
COMPRESSIONS = ("stored", "zlib")
# The real payload (payload.make_real_payload): installed from the release
# folder, from the bundle and by NSIS with solid LZMA; its sizes are also
# compared with xz -9 of a tar of the folder.
REAL_SET = "real"
REAL_TITLE = "Wine's DLLs, texts and the product"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The set whose installers are also timed to their first page; its NSIS
# installer that shows pages is built besides.
FIRST_PAGE_SET = "fixed"


def payload_dir(bench_dir, name):
    return os.path.join(bench_dir, "payload", name)


def installer_path(bench_dir, name, compression):
    return os.path.join(bench_dir, "nsis", "%s-%s.exe" % (name, compression))


def _newest_mtime(folder):
    return max(os.path.getmtime(os.path.join(folder, n)) for n in os.listdir(folder))


def _build_installer(source, name, compression, bench_dir):
    installer = installer_path(bench_dir, name, compression)
    nsi = installer[: -len(".exe")] + ".nsi"
    text = nsis_script.script(source, compression, installer)
    if not os.path.exists(nsi) or open(nsi).read() != text:
        with open(nsi, "w") as f:
            f.write(text)
    if os.path.exists(installer) and os.path.getmtime(installer) > max(
        os.path.getmtime(nsi), _newest_mtime(source)
    ):
        return
    print("Building the NSIS installer %s (%s)..." % (os.path.basename(installer), compression), flush=True)
    subprocess.run(["makensis", "-V1", nsi], check=True)


def bundle_path(bench_dir):
    return os.path.join(bench_dir, "bundle", REAL_SET + ".exe")


def xz_path(bench_dir):
    return os.path.join(bench_dir, "bundle", REAL_SET + ".tar.xz")


def _fresh(target, sources):
    return os.path.exists(target) and os.path.getmtime(target) > max(os.path.getmtime(s) for s in sources)


def _prepare_real(release_dir, bench_dir):
    source = payload_dir(bench_dir, REAL_SET)
    print("Payload %s in %s..." % (REAL_TITLE, source), flush=True)
    payload.make_real_payload(release_dir, source)
    _build_installer(source, REAL_SET, "lzma", bench_dir)
    os.makedirs(os.path.join(bench_dir, "bundle"), exist_ok=True)
    build = os.path.dirname(os.path.abspath(release_dir))
    loader = os.path.join(build, "tavloader.exe")
    newest = [os.path.join(source, n) for n in os.listdir(source)] + [loader]
    bundle = bundle_path(bench_dir)
    if not _fresh(bundle, newest):
        print("Bundling the payload (the writer runs under Wine)...", flush=True)
        start = time.perf_counter()
        subprocess.run([os.path.join(ROOT, "tools", "lib", "run_release_tool.sh"), build, "--program",
                        os.path.join(build, "tools", "tavbundle.exe"), loader, source, bundle], check=True)
        with open(bundle + ".seconds", "w") as f:
            f.write("%.1f\n" % (time.perf_counter() - start))
    xz = xz_path(bench_dir)
    if not _fresh(xz, newest):
        print("xz -9 of a tar of the payload...", flush=True)
        start = time.perf_counter()
        tar = subprocess.Popen(["tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", "--mtime=@0",
                                "--exclude=" + payload.STAMP, "-cf", "-", "-C", source, "."], stdout=subprocess.PIPE)
        with open(xz, "wb") as out:
            subprocess.run(["xz", "-9", "-T1", "-c"], stdin=tar.stdout, stdout=out, check=True)
        tar.wait()
        with open(xz + ".seconds", "w") as f:
            f.write("%.1f\n" % (time.perf_counter() - start))


def prepare(release_dir, bench_dir, names):
    os.makedirs(os.path.join(bench_dir, "nsis"), exist_ok=True)
    os.makedirs(os.path.join(bench_dir, "bundle"), exist_ok=True)
    for name in names:
        if name == REAL_SET:
            _prepare_real(release_dir, bench_dir)
            continue
        count, size, title = SETS[name]
        source = payload_dir(bench_dir, name)
        print("Payload %s in %s..." % (title, source), flush=True)
        payload.make_payload(release_dir, source, count, size)
        for compression in COMPRESSIONS + (("page",) if name == FIRST_PAGE_SET else ()):
            _build_installer(source, name, compression, bench_dir)


def main(argv):
    if len(argv) != 4 or any(n not in SETS and n != REAL_SET for n in argv[3].split(",")):
        sys.exit(__doc__)
    prepare(argv[1], argv[2], argv[3].split(","))


if __name__ == "__main__":
    main(sys.argv)
