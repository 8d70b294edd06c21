#!/usr/bin/env python3
"""The payload sets and their NSIS installers, made when missing or stale.

    prepare.py RELEASE_DIR BENCH_DIR SET[,SET...]

Payloads go to BENCH_DIR/payload/SET, installers to BENCH_DIR/nsis.
"""
import os
import subprocess
import sys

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


def prepare(release_dir, bench_dir, names):
    os.makedirs(os.path.join(bench_dir, "nsis"), exist_ok=True)
    for name in names:
        count, size, title = SETS[name]
        source = payload_dir(bench_dir, name)
        print("Payload %s in %s..." % (title, source), flush=True)
        payload.make_payload(release_dir, source, count, size)
        for compression in COMPRESSIONS + (("page",) if name == FIRST_PAGE_SET else ()):
            _build_installer(source, name, compression, bench_dir)


def main(argv):
    if len(argv) != 4 or any(n not in SETS for n in argv[3].split(",")):
        sys.exit(__doc__)
    prepare(argv[1], argv[2], argv[3].split(","))


if __name__ == "__main__":
    main(sys.argv)
