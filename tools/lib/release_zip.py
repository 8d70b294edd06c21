#!/usr/bin/env python3
"""The release archive: a zip whose bytes depend only on the files' contents
and their names relative to the release folder.

  release_zip.py pack RELEASE_FOLDER OUT.zip
      writes the archive (through a temporary file beside OUT.zip, renamed
      into place when complete) and prints its SHA-256
  release_zip.py unpack ARCHIVE FOLDER
      unpacks an archive into FOLDER (missing or empty), refusing names that
      would land outside it

What is fixed, so that two machines, or two runs with the files' times or
permissions changed, give the same bytes:
- entries: every folder (name ending in "/") and every file below the
  release folder, ordered by the bytes of the relative name with "/"
  between its parts; names are stored as the file system's bytes, flagged
  as UTF-8 only when they are not plain ASCII and decode as UTF-8;
- every entry stored without compression (compressed output depends on the
  zlib build), time stamp 1980-01-01 00:00 (DOS date 0x0021, time 0),
  made by and needed version 2.0 for MS-DOS, file attributes 0x20 (archive)
  for files and 0x10 (directory) for folders, no extra fields, no comments,
  no data descriptors.
Exit code 0 when done, 2 when the command can't be carried out (a file that
is neither a plain file nor a folder, a name with a backslash, a file of
4 GiB or more, more than 65535 entries, an archive inside the release).
"""
import hashlib
import os
import stat
import struct
import sys
import tempfile
import zipfile
import zlib

DOS_DATE = 0x0021  # 1980-01-01
DOS_TIME = 0
VERSION = 20  # 2.0, MS-DOS
ATTR_FILE = 0x20
ATTR_FOLDER = 0x10
LIMIT = 0xFFFFFFFF


class Refusal(Exception):
    pass


def release_entries(folder):
    """(relative name bytes, full path, is folder) for everything below folder,
    sorted by name bytes."""
    entries = []
    base = os.fsencode(os.path.abspath(folder))
    for current, dirs, files in os.walk(base, followlinks=False):
        for name in dirs + files:
            full = os.path.join(current, name)
            relative = os.path.relpath(full, base).replace(os.sep.encode(), b"/")
            if b"\\" in relative:
                raise Refusal("the name %s holds a backslash, which Windows reads as a folder separator"
                              % os.fsdecode(relative))
            mode = os.lstat(full).st_mode
            if stat.S_ISDIR(mode):
                entries.append((relative + b"/", full, True))
            elif stat.S_ISREG(mode):
                entries.append((relative, full, False))
            else:
                raise Refusal("%s is neither a plain file nor a folder" % os.fsdecode(full))
    entries.sort(key=lambda entry: entry[0])
    if len(entries) > 0xFFFF:
        raise Refusal("more than 65535 files and folders")
    return entries


def name_flags(name):
    if all(byte < 0x80 for byte in name):
        return 0
    try:
        name.decode("utf-8")
        return 0x0800
    except UnicodeDecodeError:
        return 0


def write_archive(entries, out):
    central = []
    offset = 0
    for name, full, is_folder in entries:
        data = b""
        if not is_folder:
            with open(full, "rb") as source:
                data = source.read()
        if len(data) >= LIMIT or offset >= LIMIT:
            raise Refusal("%s doesn't fit into a zip without its 64-bit extension" % os.fsdecode(full))
        crc = zlib.crc32(data) & 0xFFFFFFFF
        flags = name_flags(name)
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, VERSION, flags, 0, DOS_TIME, DOS_DATE,
                            crc, len(data), len(data), len(name), 0)
        out.write(local + name + data)
        central.append(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, VERSION, VERSION, flags, 0,
                                   DOS_TIME, DOS_DATE, crc, len(data), len(data), len(name), 0, 0, 0, 0,
                                   ATTR_FOLDER if is_folder else ATTR_FILE, offset) + name)
        offset += len(local) + len(name) + len(data)
    directory = b"".join(central)
    if offset + len(directory) >= LIMIT:
        raise Refusal("the archive doesn't fit into a zip without its 64-bit extension")
    out.write(directory)
    out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), offset, 0))


def counted(number, noun):
    return "%d %s%s" % (number, noun, "" if number == 1 else "s")


def pack(folder, archive):
    if not os.path.isdir(folder):
        raise Refusal("there is no release folder %s" % folder)
    target = os.path.abspath(archive)
    if os.path.commonpath([target, os.path.abspath(folder)]) == os.path.abspath(folder):
        raise Refusal("the archive %s would lie inside the release it packs" % archive)
    entries = release_entries(folder)
    handle, scratch = tempfile.mkstemp(prefix=".packing-", dir=os.path.dirname(target))
    try:
        with os.fdopen(handle, "wb") as out:
            write_archive(entries, out)
        # mkstemp makes the file for its owner alone; an archive is for everyone.
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(scratch, 0o666 & ~umask)
        os.replace(scratch, target)
    except BaseException:
        os.unlink(scratch)
        raise
    digest = hashlib.sha256()
    with open(target, "rb") as packed:
        for block in iter(lambda: packed.read(1 << 20), b""):
            digest.update(block)
    files = sum(1 for entry in entries if not entry[2])
    print("Packed %s and %s into %s" % (counted(files, "file"), counted(len(entries) - files, "folder"), archive))
    print("SHA-256: %s" % digest.hexdigest().upper())


def unpack(archive, folder):
    if os.path.isdir(folder) and os.listdir(folder):
        raise Refusal("the folder %s isn't empty" % folder)
    os.makedirs(folder, exist_ok=True)
    base = os.path.realpath(folder)
    try:
        with zipfile.ZipFile(archive) as packed:
            for info in packed.infolist():
                target = os.path.realpath(os.path.join(base, info.filename))
                if os.path.commonpath([target, base]) != base or os.path.isabs(info.filename):
                    raise Refusal("the archive names %s, which lies outside the folder it unpacks into"
                                  % info.filename)
            packed.extractall(base)
    except (zipfile.BadZipFile, OSError) as problem:
        raise Refusal("%s can't be unpacked: %s" % (archive, problem))


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "pack":
            pack(argv[2], argv[3])
        elif len(argv) == 4 and argv[1] == "unpack":
            unpack(argv[2], argv[3])
        else:
            sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
            return 2
    except Refusal as refusal:
        sys.stderr.write("release: %s\n" % refusal)
        return 2
    except OSError as problem:
        sys.stderr.write("release: %s\n" % problem)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
