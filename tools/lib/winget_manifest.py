#!/usr/bin/env python3
"""Writes the package manifest of a release archive, or of a bundle, for the
Windows package manager (winget), manifest version 1.10.0: the version,
installer and default-locale files.

  winget_manifest.py RUN_RELEASE_TOOL BUILD_DIR ARCHIVE|BUNDLE --id ID --url URL
                     [--out DIR] [--publisher TEXT] [--name TEXT]
                     [--license TEXT] [--short-description TEXT]

A zip archive is described as an installer of type zip with setup.exe as
its nested installer; a bundle (tools/release bundle, a Windows program) as
an installer of type exe, which takes the same switches and passes on
setup.exe's exit codes. Either is unpacked into a scratch folder (a bundle
by itself, with -extract, which checks its payload first), and the release
tool reads and the release tool reads
the product's facts from it (the uninstall entry's name, publisher and
version as setup writes them, Tavlo6.exe's file version). Defaults: the
publisher and name of the uninstall entry, the licence from the first line
of agreement.txt, the short description from the first line of readme.txt
after its title. DIR defaults to the current folder. Every value is held to
the schema's rules for its field before anything is written.
Exit code 0 when written, 1 when the archive's release is unusable, 2 when
the command can't be carried out.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import release_zip  # noqa: E402

MANIFEST_VERSION = "1.10.0"
LOCALE = "en-US"
SCHEMA = "https://aka.ms/winget-manifest.%s.1.10.0.schema.json"

# The rules of the 1.10.0 schema for the fields written here.
ID_PATTERN = r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'
VERSION_PATTERN = r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'
URL_PATTERN = r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$"

# The program's command line and exit codes (docs/program.md, "Command line" and
# "Exit codes"); 0 is success by default and may not be listed.
# "-quiet": a deployment tool's run never waits for a person (no question,
# no message box, a running product left open and replaced at the restart).
# One installer entry per scope, both for the same file: the person's own
# installation ("-currentuser": the person's programs folder and
# HKEY_CURRENT_USER, no administrator rights; run elevated, it would install
# into the administrator's profile) and the one for all users ("-allusers":
# the program-files folder and HKEY_LOCAL_MACHINE; "-quiet" never asks for
# rights, so the package manager must start it elevated).
SCOPES = [
    ("user", "-currentuser", "elevationProhibited"),
    ("machine", "-allusers", "elevationRequired"),
]
SILENT = "-quiet %s"
SILENT_WITH_PROGRESS = "-passive -quiet %s"
LOG = "-log <LOGPATH>"
INSTALL_LOCATION = "-instdir <INSTALLPATH>"
RETURN_CODES = [
    (1, "contactSupport"),  # the setup's own files are damaged
    (1602, "cancelledByUser"),
    (1603, "contactSupport"),  # installed, but an entry could not be placed
    (1618, "installInProgress"),  # another setup runs
    (3010, "rebootRequiredToFinish"),
]
# A bundle's own: the download is damaged (the package manager has checked
# its SHA-256 before, so this is a fault to report).
BUNDLE_RETURN_CODES = [(1620, "contactSupport")]


class Refusal(Exception):
    def __init__(self, text, code=2):
        super().__init__(text)
        self.code = code


def checked(field, value, low, high, pattern=None):
    if not low <= len(value) <= high:
        raise Refusal("%s must be %d to %d characters long, not %d: %r" % (field, low, high, len(value), value))
    if pattern and not re.match(pattern, value):
        raise Refusal("%s %r doesn't match the pattern the manifest schema demands" % (field, value))
    return value


def first_line(path, after_title):
    """The first non-empty line of a text file (ANSI), or with after_title the
    first one after the title and its underline."""
    try:
        with open(path, "rb") as text:
            lines = [line.decode("cp1252", "replace").strip() for line in text.read().splitlines()]
    except OSError:
        return ""
    lines = [line for line in lines if line and not re.fullmatch(r"[=\-]+", line)]
    index = 1 if after_title else 0
    return lines[index] if len(lines) > index else ""


def read_facts(run_release_tool, build, release):
    run = subprocess.run([run_release_tool, build, "product", release], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, universal_newlines=True)
    if run.returncode != 0:
        raise Refusal(run.stderr.strip() or "the release tool couldn't read the product's facts", 1)
    facts = {}
    for line in run.stdout.splitlines():
        name, _, value = line.partition(": ")
        facts[name] = value
    return facts


def quoted(value):
    # A JSON string is a YAML double-quoted scalar; non-ASCII becomes \u escapes.
    return json.dumps(value)


def write_file(folder, name, kind, lines):
    body = "# yaml-language-server: $schema=%s\n\n%s\n" % (SCHEMA % kind, "\n".join(lines))
    handle, scratch = tempfile.mkstemp(prefix=".writing-", dir=folder)
    with os.fdopen(handle, "w", encoding="utf-8", newline="\n") as out:
        out.write(body)
    os.chmod(scratch, 0o644)
    os.replace(scratch, os.path.join(folder, name))


def manifest_files(args, facts, sha256, bundle):
    ident = quoted(args.id)
    version = quoted(facts["FileVersion"])
    common = ["PackageIdentifier: %s" % ident, "PackageVersion: %s" % version]
    version_file = common + [
        "DefaultLocale: %s" % LOCALE,
        "ManifestType: version",
        "ManifestVersion: %s" % MANIFEST_VERSION,
    ]
    if bundle:
        installer_file = common + ["InstallerType: exe"]
    else:
        installer_file = common + [
            "InstallerType: zip",
            "NestedInstallerType: exe",
            "NestedInstallerFiles:",
            "- RelativeFilePath: setup.exe",
        ]
    installer_file += [
        "InstallModes:",
        "- interactive",
        "- silent",
        "- silentWithProgress",
        "UpgradeBehavior: install",
        "ExpectedReturnCodes:",
    ]
    codes = sorted(RETURN_CODES + (BUNDLE_RETURN_CODES if bundle else []))
    for code, response in codes:
        installer_file += ["- InstallerReturnCode: %d" % code, "  ReturnResponse: %s" % response]
    installer_file += [
        "AppsAndFeaturesEntries:",
        "- DisplayName: %s" % quoted(facts["DisplayName"]),
        "  Publisher: %s" % quoted(facts["Publisher"]),
        "  DisplayVersion: %s" % quoted(facts["DisplayVersion"]),
        "  ProductCode: %s" % quoted(facts["UninstallKey"]),
        "Installers:",
    ]
    for scope, switch, elevation in SCOPES:
        installer_file += [
            "- Architecture: x86",
            "  Scope: %s" % scope,
            "  InstallerUrl: %s" % quoted(args.url),
            "  InstallerSha256: %s" % quoted(sha256),
            "  ElevationRequirement: %s" % elevation,
            "  InstallerSwitches:",
            "    Silent: %s" % quoted(SILENT % switch),
            "    SilentWithProgress: %s" % quoted(SILENT_WITH_PROGRESS % switch),
            "    Log: %s" % quoted(LOG),
            "    # setup.exe makes its own folder, %s, inside the folder given here," % quoted(facts["DisplayName"]),
            "    # and ignores a folder that doesn't exist; over an earlier installation",
            "    # of its scope it keeps that installation's folder.",
            "    InstallLocation: %s" % quoted(INSTALL_LOCATION),
        ]
    installer_file += [
        "ManifestType: installer",
        "ManifestVersion: %s" % MANIFEST_VERSION,
    ]
    locale_file = common + [
        "PackageLocale: %s" % LOCALE,
        "Publisher: %s" % quoted(args.publisher),
        "PublisherUrl: %s" % quoted(facts["WebSite"]),
        "PackageName: %s" % quoted(args.name),
        "License: %s" % quoted(args.license),
        "ShortDescription: %s" % quoted(args.short_description),
        "ManifestType: defaultLocale",
        "ManifestVersion: %s" % MANIFEST_VERSION,
    ]
    return [
        (args.id + ".yaml", "version", version_file),
        (args.id + ".installer.yaml", "installer", installer_file),
        ("%s.locale.%s.yaml" % (args.id, LOCALE), "defaultLocale", locale_file),
    ]


class Parser(argparse.ArgumentParser):
    def error(self, message):
        raise Refusal(message)


def run(argv):
    parser = Parser(prog="tools/release winget", add_help=False)
    parser.add_argument("run_release_tool")
    parser.add_argument("build")
    parser.add_argument("archive")
    parser.add_argument("--id", required=True)
    parser.add_argument("--url", required=True)
    parser.add_argument("--out", default=".")
    parser.add_argument("--publisher")
    parser.add_argument("--name")
    parser.add_argument("--license")
    parser.add_argument("--short-description")
    args = parser.parse_args(argv)
    checked("the package identifier", args.id, 1, 128, ID_PATTERN)
    checked("the installer's address", args.url, 1, 2048, URL_PATTERN)
    if not os.path.isfile(args.archive):
        raise Refusal("there is no archive %s" % args.archive)

    with open(args.archive, "rb") as packed:
        content = packed.read()
    sha256 = hashlib.sha256(content).hexdigest().upper()
    bundle = content[:2] == b"MZ"
    scratch = tempfile.mkdtemp(prefix="tavelon-winget-")
    try:
        release = os.path.join(scratch, "release")
        if bundle:
            run = subprocess.run([args.run_release_tool, args.build, "--program", os.path.abspath(args.archive),
                                  "-s", "-extract", release], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if run.returncode != 0 or not os.path.isfile(os.path.join(release, "setup.exe")):
                raise Refusal("%s is no bundle that unpacks (exit code %d)" % (args.archive, run.returncode))
        else:
            release_zip.unpack(args.archive, release)
        facts = read_facts(args.run_release_tool, args.build, release)
        if args.publisher is None:
            args.publisher = facts["Publisher"]
        if args.name is None:
            args.name = facts["DisplayName"]
        if args.license is None:
            args.license = first_line(os.path.join(release, "agreement.txt"), False)
        if args.short_description is None:
            args.short_description = first_line(os.path.join(release, "readme.txt"), True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    checked("the package version (Tavlo6.exe's file version)", facts["FileVersion"], 1, 128, VERSION_PATTERN)
    checked("the publisher (--publisher)", args.publisher, 2, 256)
    checked("the package name (--name)", args.name, 2, 256)
    checked("the licence (--license, else agreement.txt's first line)", args.license, 3, 512)
    checked("the short description (--short-description, else readme.txt's first line after its title)",
            args.short_description, 3, 256)
    for field in ("DisplayName", "Publisher", "DisplayVersion"):
        checked("the uninstall entry's " + field, facts[field], 1, 256 if field != "DisplayVersion" else 128)

    os.makedirs(args.out, exist_ok=True)
    files = manifest_files(args, facts, sha256, bundle)
    for name, kind, lines in files:
        write_file(args.out, name, kind, lines)
    print("Wrote the manifest of %s %s into %s:" % (args.id, facts["FileVersion"], args.out))
    for name, _, _ in files:
        print("  " + name)
    print("Installer: %s, SHA-256 %s" % (args.url, sha256))
    print("The uninstall entry it recognises: %s, %s, %s"
          % (facts["DisplayName"], facts["Publisher"], facts["DisplayVersion"]))


def main(argv):
    try:
        run(argv[1:])
    except release_zip.Refusal as refusal:
        sys.stderr.write("release: %s\n" % refusal)
        return 2
    except Refusal as refusal:
        sys.stderr.write("release: %s\n" % refusal)
        return refusal.code
    except OSError as problem:
        sys.stderr.write("release: %s\n" % problem)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
