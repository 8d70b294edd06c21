# Packing a release: the archive's bytes depend only on the files and their
# names, its layout is the fixed one, it unpacks into a release that passes
# the check and installs; a release with errors is not packed.

# zip_layout ARCHIVE: one line per entry with what a packer could vary.
zip_layout() {
    "$python" - "$1" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print(i.filename, i.date_time, i.compress_type, hex(i.external_attr), i.create_system,
              i.create_version, i.extract_version, i.flag_bits, len(i.extra), len(i.comment))
    print("comment", len(z.comment))
EOF
}

test_PackingIsReproducible() {
    release pack "$build/release" "$work/first.zip"
    expect_code "first pack" "$code" 0
    local sha
    sha=$(sha256_of "$work/first.zip")
    expect_eq "report" "$out" "Checking the release in $(winpath "$build/release")
No problems found.
Packed 10 files and 1 folder into $work/first.zip
SHA-256: $sha"

    # Another folder, other times, other permissions, files written in another
    # order: the same bytes.
    mkdir -p "$work/elsewhere/deeper"
    local copy=$work/elsewhere/deeper/release
    mkdir "$copy"
    local name
    for name in $(cd "$build/release" && find . -type d | sort -r); do mkdir -p "$copy/$name"; done
    for name in $(cd "$build/release" && find . -type f | sort -r); do cp "$build/release/$name" "$copy/$name"; done
    find "$copy" -exec touch -d "2031-07-04 12:34:56" {} +
    chmod 600 "$copy/readme.txt"
    chmod 755 "$copy/Tavlo6Man.chm"
    (cd "$work/elsewhere" && "$source_root/tools/lib/release_commands.sh" "$build" pack deeper/release "$work/second.zip" >/dev/null)
    expect_code "second pack" "$?" 0
    cmp -s "$work/first.zip" "$work/second.zip" || fail "packing twice gave different bytes"

    # The fixed layout: names in byte order, 1980-01-01 00:00, stored, MS-DOS
    # attributes, version 2.0, no flags, no extra fields, no comments.
    expect_eq "layout" "$(zip_layout "$work/first.zip")" "HomePage.url (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
Samples/ (1980, 1, 1, 0, 0, 0) 0 0x10 0 20 20 0 0 0
Samples/Harbour.tvs (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
Samples/Sunset.tvs (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
TavUnInst.exe (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
TavUnInst.log (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
Tavlo6.exe (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
Tavlo6Man.chm (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
agreement.txt (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
readme.txt (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
setup.exe (1980, 1, 1, 0, 0, 0) 0 0x20 0 20 20 0 0 0
comment 0"

    # A changed byte changes the archive.
    printf 'x' >>"$copy/readme.txt"
    release pack "$copy" "$work/third.zip"
    expect_code "third pack" "$code" 0
    cmp -s "$work/first.zip" "$work/third.zip" && fail "a changed file left the archive as it was"
}

test_PackedArchiveUnpacksChecksAndInstalls() {
    release pack "$build/release" "$work/release.zip"
    expect_code "pack" "$code" 0
    mkdir "$work/unpacked"
    (cd "$work/unpacked" && unzip -q "$work/release.zip") || fail "unzip refused the archive"
    diff -r "$build/release" "$work/unpacked" >/dev/null || fail "the unpacked release differs from the packed one"
    release check "$work/unpacked"
    expect_code "check of the unpacked release" "$code" 0
    expect_contains "check" "$out" "No problems found."

    install_silently "$work/unpacked"
    expect_code "silent install from the unpacked archive" "$install_code" 0
    local name
    for name in Tavlo6.exe TavUnInst.exe Tavlo6Man.chm readme.txt HomePage.url Samples/Harbour.tvs Samples/Sunset.tvs; do
        cmp -s "$install_dir/$name" "$work/unpacked/$name" || fail "$name wasn't installed from the archive"
    done
    cmp -s "$install_dir/License.txt" "$work/unpacked/agreement.txt" || fail "License.txt wasn't installed"
}

test_PackingRefusesAReleaseWithErrors() {
    cp -r "$build/release" "$work/release"
    printf 'File Copy: Tavlo6.exe\r\nfile copy: readme.txt\r\n' >"$work/release/TavUnInst.log"
    release pack "$work/release" "$work/release.zip"
    expect_code "pack of a release with errors" "$code" 1
    expect_contains "report" "$out" "line 2: error: not an entry"
    expect_eq "message" "$err" "release: the release has errors; nothing was packed"
    [ -e "$work/release.zip" ] && fail "an archive was written"

    # Things it can't pack: an archive inside the release, a link, a missing folder.
    cp -r "$build/release" "$work/good"
    release pack "$work/good" "$work/good/release.zip"
    expect_code "archive inside the release" "$code" 2
    expect_eq "message" "$err" "release: the archive $work/good/release.zip would lie inside the release it packs"
    ln -s "$work/good/readme.txt" "$work/good/Samples/link.tvs"
    release pack "$work/good" "$work/good.zip"
    expect_code "release holding a link" "$code" 2
    expect_eq "message" "$err" "release: $work/good/Samples/link.tvs is neither a plain file nor a folder"
    [ -e "$work/good.zip" ] && fail "an archive was written"
    ls -A "$work" | grep -q '^\.packing-' && fail "a scratch archive was left"
}

test_NamesOutsideTheCodePageKeepTheirUtf8() {
    local copy="$work/Выпуск Ω"
    cp -r "$build/release" "$copy"
    printf 'notes' >"$copy/Größe 下载.txt"
    printf 'File Copy: Größe 下载.txt\r\n' >>"$copy/TavUnInst.log"
    release pack "$copy" "$work/release.zip"
    expect_code "pack" "$code" 0
    expect_contains "report names the folder in UTF-8" "$out" "Checking the release in $(winpath "$copy")"
    # The name in UTF-8 with the archive's UTF-8 flag, so that unpackers
    # don't read it in a code page of their own.
    expect_eq "entry" "$("$python" - "$work/release.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        if not i.filename.isascii():
            print(i.filename, hex(i.flag_bits), z.read(i).decode())
PY
)" "Größe 下载.txt 0x800 notes"
}
