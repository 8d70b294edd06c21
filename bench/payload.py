#!/usr/bin/env python3
"""The benchmark's payload: a release folder as setup.exe expects it.

    payload.py RELEASE_DIR OUT_DIR COUNT SIZE

OUT_DIR receives setup.exe and the product files of the sample release that
the shortcuts and the registration name, COUNT generated files of SIZE bytes
each (data0000.bin, ...), and an install manifest TavUnInst.log with one
"File Copy: " line per file to install. Plain lines only, no patterns or
renames, so that the floor copier does exactly one CopyFileA per line.

The generated content is the same on every machine and every run: the
SHAKE-256 stream of the file's name and size, mapped to 16 letters, so that
zlib has work to do (it packs such data to about 57 %). Files that are
already there with the right content stamp are kept; the release files are
copied again only when they changed.
"""
import hashlib
import os
import shutil
import sys

# The sample release's files that the installed product needs: the main
# program (its version goes into the registry), the uninstaller, and the
# targets of the shortcuts. setup.exe itself is never installed.
PRODUCT_FILES = ["Tavlo6.exe", "TavUnInst.exe", "Tavlo6Man.chm", "readme.txt", "HomePage.url"]
SETUP = "setup.exe"
MANIFEST = "TavUnInst.log"
STAMP = ".payload"
# Raise when the generated content changes, so that old payloads are redone.
GENERATOR_VERSION = 1

_LETTERS = bytes(b"ABCDEFGHIJKLMNOP"[b & 15] for b in range(256))


def data_name(index):
    return "data%04d.bin" % index


def data_content(index, size):
    seed = ("tavelon-bench %d %d" % (index, size)).encode()
    return hashlib.shake_256(seed).digest(size).translate(_LETTERS)


def manifest_names(count):
    """The files a manifest of COUNT generated files installs, in its order."""
    return PRODUCT_FILES + [data_name(i) for i in range(count)]


def copy_if_changed(source, target):
    if os.path.exists(target):
        with open(source, "rb") as a, open(target, "rb") as b:
            if a.read() == b.read():
                return
    shutil.copy2(source, target)


def write_if_changed(path, content):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == content:
                return
    with open(path, "wb") as f:
        f.write(content)


def make_payload(release, out, count, size):
    os.makedirs(out, exist_ok=True)
    stamp = "version %d, %d files of %d bytes\n" % (GENERATOR_VERSION, count, size)
    stamp_path = os.path.join(out, STAMP)
    current = open(stamp_path).read() if os.path.exists(stamp_path) else ""
    if current != stamp:
        for name in os.listdir(out):
            path = os.path.join(out, name)
            if os.path.isfile(path):
                os.remove(path)
        for index in range(count):
            with open(os.path.join(out, data_name(index)), "wb") as f:
                f.write(data_content(index, size))
        with open(stamp_path, "w") as f:
            f.write(stamp)
    for name in PRODUCT_FILES + [SETUP]:
        copy_if_changed(os.path.join(release, name), os.path.join(out, name))
    lines = ["File Copy: %s\r\n" % name for name in manifest_names(count)]
    write_if_changed(os.path.join(out, MANIFEST), "".join(lines).encode("ascii"))


# A real payload for the bundle's measurements: Windows programs as they
# are, the 32-bit DLLs of Debian's wine32 package, in name order up to the
# budget (none larger than 4 MB, so the payload holds many), a few text
# files, and the sample product.
WINE_DLLS = "/usr/lib/i386-linux-gnu/wine/i386-windows"
TEXT_FILES = ["/usr/share/common-licenses/" + n for n in ("GPL-2", "GPL-3", "LGPL-2.1", "Apache-2.0")]
DLL_BUDGET = 45 * 1024 * 1024
DLL_LIMIT = 4 * 1024 * 1024


def dll_names():
    names, total = [], 0
    for name in sorted(os.listdir(WINE_DLLS)):
        path = os.path.join(WINE_DLLS, name)
        size = os.path.getsize(path)
        if not name.endswith(".dll") or size > DLL_LIMIT:
            continue
        if total + size > DLL_BUDGET:
            break
        names.append(name)
        total += size
    return names


def real_names():
    """The files of the real payload's manifest, in its order."""
    return PRODUCT_FILES + [os.path.basename(t) + ".txt" for t in TEXT_FILES] + dll_names()


def make_real_payload(release, out):
    os.makedirs(out, exist_ok=True)
    for name in dll_names():
        copy_if_changed(os.path.join(WINE_DLLS, name), os.path.join(out, name))
    for text in TEXT_FILES:
        copy_if_changed(text, os.path.join(out, os.path.basename(text) + ".txt"))
    for name in PRODUCT_FILES + [SETUP]:
        copy_if_changed(os.path.join(release, name), os.path.join(out, name))
    lines = ["File Copy: %s\r\n" % name for name in real_names()]
    write_if_changed(os.path.join(out, MANIFEST), "".join(lines).encode("ascii"))


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    make_payload(argv[1], argv[2], int(argv[3]), int(argv[4]))


if __name__ == "__main__":
    main(sys.argv)
