#!/usr/bin/env python3
"""An NSIS script that installs a payload as `setup.exe -s` does.

    nsis_script.py PAYLOAD_DIR stored|zlib|lzma|page INSTALLER.exe > SCRIPT.nsi

The installer carries the files that the payload's manifest lists, and the
manifest, and does the silent install's work: the files into
"$PROGRAMFILES\\Tavelon 6" (the 32-bit program-files folder), the install log
(the manifest followed by an empty line, the program group and each
shortcut), the program group for all users with its four shortcuts, the
desktop shortcut, and the sixteen registry values, with DisplayVersion read
from the installed Tavlo6.exe. The benchmark compares every run's outcome
with setup.exe's, so a difference in this work shows there.

"stored" builds with SetCompress off, "zlib" with zlib (not solid), "lzma"
with SetCompressor /SOLID lzma (NSIS's best: one LZMA stream, its default
8 MB dictionary). "page"
is the zlib installer shown as a wizard instead of silently: it opens on its
folder page, for the time to the first page. All take the ANSI stub,
zlib-x86-ansi. NSIS's own defaults stay as they are,
among them the CRC check of the whole installer at start.
"""
import os
import time
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import payload  # noqa: E402

GROUP = r"$SMPROGRAMS\Tavelon 6"
# Link file, target, working folder (None for none), as the installer makes
# them, in its order: the program group's four, then the desktop's.
SHORTCUTS = [
    (GROUP + r"\Tavelon 6.lnk", r"$INSTDIR\Tavlo6.exe", "%APPDATA%"),
    (GROUP + r"\Tavelon 6 Help.lnk", r"$INSTDIR\Tavlo6Man.chm", None),
    (GROUP + r"\Read about Tavelon 6.lnk", r"$INSTDIR\readme.txt", None),
    (GROUP + r"\Uninstall Tavelon 6.lnk", r"$INSTDIR\TavUnInst.exe", None),
    (r"$DESKTOP\Tavelon 6.lnk", r"$INSTDIR\Tavlo6.exe", "%APPDATA%"),
]
PRODUCT_KEY = r"SOFTWARE\Orvane\Tavelon 6"
APP_PATH_KEY = r"SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Tavlo6.exe"
UNINSTALL_KEY = r"SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tavelon 6"


def read_manifest(payload_dir):
    with open(os.path.join(payload_dir, payload.MANIFEST), encoding="ascii") as f:
        return [line.rstrip()[len("File Copy: "):] for line in f if line.startswith("File Copy: ")]


def nsis_text(text):
    """Literal TEXT (a path of this machine) as an NSIS string."""
    return '"%s"' % text.replace("$", "$$").replace('"', '$\\"')


def placed_kilobytes(payload_dir):
    """The uninstall entry's size as setup.exe counts it: the bytes of the
    files placed and of the manifest copied beside them, in KB rounded up."""
    names = read_manifest(payload_dir) + [payload.MANIFEST]
    # A rename places its source; manifests separate folders with "\\".
    sources = [name.split(" > ")[0].replace("\\", os.sep) for name in names]
    total = sum(os.path.getsize(os.path.join(payload_dir, name)) for name in sources)
    return (total + 1023) // 1024


def script(payload_dir, compression, installer):
    payload_dir = os.path.abspath(payload_dir)
    lines = [
        "; Made by bench/nsis_script.py.",
        "Unicode false",
        'Name "Tavelon 6"',
        "OutFile %s" % nsis_text(os.path.abspath(installer)),
        r'InstallDir "$PROGRAMFILES\Tavelon 6"',
        'InstallDirRegKey HKLM "%s" "Path"' % PRODUCT_KEY,
        "RequestExecutionLevel admin",
    ]
    lines += ["Page directory", "Page instfiles"] if compression == "page" else ["SilentInstall silent"]
    lines += [
        {"stored": "SetCompress off", "lzma": "SetCompressor /SOLID lzma"}.get(compression, "SetCompressor zlib"),
        "",
        "Section",
        "  SetShellVarContext all",
        '  SetOutPath "$INSTDIR"',
    ]
    for name in read_manifest(payload_dir) + [payload.MANIFEST]:
        lines.append("  File %s" % nsis_text(os.path.join(payload_dir, name)))
    lines += [
        "",
        r'  FileOpen $0 "$INSTDIR\%s" a' % payload.MANIFEST,
        "  FileSeek $0 0 END",
        '  FileWrite $0 "$\\r$\\n"',
        '  CreateDirectory "%s"' % GROUP,
        '  FileWrite $0 "Made Dir: %s$\\r$\\n"' % GROUP,
    ]
    for link, target, folder in SHORTCUTS:
        # CreateShortcut takes its working folder from $OUTDIR.
        lines.append('  StrCpy $OUTDIR "%s"' % (folder or ""))
        lines.append('  CreateShortcut "%s" "%s"' % (link, target))
        lines.append('  FileWrite $0 "Shell Link: %s$\\r$\\n"' % link)
    lines += [
        "  FileClose $0",
        "",
        r'  GetDllVersion "$INSTDIR\Tavlo6.exe" $R0 $R1',
        "  IntOp $R2 $R0 >> 16",
        "  IntOp $R3 $R0 & 0xFFFF",
        "  IntOp $R4 $R1 >> 16",
        '  IntFmt $R3 "%02u" $R3',
        '  IntFmt $R4 "%02u" $R4',
        '  WriteRegStr HKLM "%s" "AllUsers" "B"' % PRODUCT_KEY,
        '  WriteRegStr HKLM "%s" "Path" "$INSTDIR"' % PRODUCT_KEY,
        # The language setup.exe spoke: English, in the benchmark's prefix.
        '  WriteRegStr HKLM "%s" "Language" "en"' % PRODUCT_KEY,
        r'  WriteRegStr HKLM "%s" "" "$INSTDIR\Tavlo6.exe"' % APP_PATH_KEY,
        '  WriteRegStr HKLM "%s" "Contact" "Support"' % UNINSTALL_KEY,
        '  WriteRegStr HKLM "%s" "DisplayName" "Tavelon 6"' % UNINSTALL_KEY,
        '  WriteRegStr HKLM "%s" "DisplayVersion" "$R2.$R3.$R4"' % UNINSTALL_KEY,
        '  WriteRegStr HKLM "%s" "Publisher" "Orvane Technology LLC"' % UNINSTALL_KEY,
        r'''  WriteRegStr HKLM "%s" "UninstallString" '"$INSTDIR\TavUnInst.exe"' ''' % UNINSTALL_KEY,
        '  WriteRegStr HKLM "%s" "URLInfoAbout" "http://www.orvane.example"' % UNINSTALL_KEY,
        r'  WriteRegStr HKLM "%s" "DisplayIcon" "$INSTDIR\Tavlo6.exe"' % UNINSTALL_KEY,
        '  WriteRegStr HKLM "%s" "InstallLocation" "$INSTDIR"' % UNINSTALL_KEY,
        # The date the script is made: a run of the benchmark doesn't span
        # midnight, and setup.exe writes the day it installs.
        '  WriteRegStr HKLM "%s" "InstallDate" "%s"' % (UNINSTALL_KEY, time.strftime("%Y%m%d")),
        r"""  WriteRegStr HKLM "%s" "QuietUninstallString" '"$INSTDIR\TavUnInst.exe" -quiet -wait'""" % UNINSTALL_KEY,
        '  WriteRegDWORD HKLM "%s" "EstimatedSize" %d' % (UNINSTALL_KEY, placed_kilobytes(payload_dir)),
        '  WriteRegDWORD HKLM "%s" "NoModify" 1' % UNINSTALL_KEY,
        '  WriteRegDWORD HKLM "%s" "NoRepair" 1' % UNINSTALL_KEY,
        "SectionEnd",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 4 or argv[2] not in ("stored", "zlib", "lzma", "page"):
        sys.exit(__doc__)
    sys.stdout.write(script(argv[1], argv[2], argv[3]))


if __name__ == "__main__":
    main(sys.argv)
