# Bundling a release: the same release gives the same bytes, the bundle
# holds the release and installs it, a signed bundle verifies and runs, and
# a release with errors or one that can't be bundled gives no bundle.

# run_bundle BUNDLE ARGS...: runs the bundle in a fresh Wine prefix of the
# test's own (one per test), from C:\Downloads; exit code in $run_code.
run_bundle() {
    local bundle=$1
    shift
    wine_env
    if [ -z "$prefix" ]; then
        prefix=$work/prefix
        clone_wine_prefix "${TAVELON_WINE_TEMPLATE:-$build/wine/template}" "$prefix"
    fi
    mkdir -p "$prefix/drive_c/Downloads"
    cp "$bundle" "$prefix/drive_c/Downloads/Tavelon6.exe"
    (cd "$prefix/drive_c/Downloads" &&
        WINEPREFIX=$prefix timeout 170 wine 'C:\Downloads\Tavelon6.exe' "$@" </dev/null >/dev/null 2>&1)
    run_code=$?
}

test_BundleIsReproducibleAndHoldsTheRelease() {
    release bundle "$build/release" "$work/first.exe"
    expect_code "first bundle" "$code" 0
    local sha
    sha=$(sha256_of "$work/first.exe")
    expect_contains "report" "$out" "Checking the release in $(winpath "$build/release")
No problems found.
Bundled 10 files and 1 folder: "
    expect_contains "report" "$out" "Wrote the bundle $work/first.exe
SHA-256: $sha"
    # The loader first, as built but for its seal (56 bytes), which now names
    # the payload.
    local size seal
    size=$(stat -c %s "$build/tavloader.exe")
    seal=$(grep -obUa 'TAVSEAL1' "$build/tavloader.exe" | head -1 | cut -d: -f1)
    [ -n "$seal" ] || fail "the loader has no seal"
    cmp -s -n "$seal" "$work/first.exe" "$build/tavloader.exe" &&
        cmp -s -i $((seal + 56)) -n $((size - seal - 56)) "$work/first.exe" "$build/tavloader.exe" ||
        fail "the bundle doesn't start with the loader"
    cmp -s -n 56 -i "$seal" "$work/first.exe" "$build/tavloader.exe" && fail "the seal wasn't filled in"

    # Another folder, other times, files written in another order: the same bytes.
    local copy=$work/elsewhere/release name
    mkdir -p "$copy"
    for name in $(cd "$build/release" && find . -type d | sort -r); do mkdir -p "$copy/$name"; done
    for name in $(cd "$build/release" && find . -type f | sort -r); do cp "$build/release/$name" "$copy/$name"; done
    find "$copy" -exec touch -d "2031-07-04 12:34:56" {} +
    (cd "$work/elsewhere" && "$source_root/tools/lib/release_commands.sh" "$build" bundle release "$work/second.exe" >/dev/null)
    expect_code "second bundle" "$?" 0
    cmp -s "$work/first.exe" "$work/second.exe" || fail "bundling twice gave different bytes"

    # It holds the release: unpacked with -extract, the same files.
    run_bundle "$work/first.exe" -extract 'C:\unpacked'
    expect_code "extract" "$run_code" 0
    diff -r "$build/release" "$prefix/drive_c/unpacked" >"$work/diff.txt" || fail "extracted: $(cat "$work/diff.txt")"
    [ -e "$prefix/drive_c/Program Files (x86)/Tavelon 6" ] && fail "-extract installed"

    # A changed file changes the bundle.
    printf 'x' >>"$copy/readme.txt"
    release bundle "$copy" "$work/third.exe"
    expect_code "third bundle" "$code" 0
    cmp -s "$work/first.exe" "$work/third.exe" && fail "a changed file gave the same bundle"
}

test_SignedBundleVerifiesAndInstalls() {
    make_signing_key "$work/keys" unused
    release bundle "$build/release" "$work/signed.exe" --sign "$work/keys/key.pem" "$work/keys/cert.pem"
    expect_code "signed bundle" "$code" 0
    expect_contains "report" "$out" "Signed the bundle (SHA-256, \"Tavelon 6\", http://www.orvane.example)"
    osslsigncode verify -CAfile "$work/keys/cert.pem" -in "$work/signed.exe" >"$work/verify.txt" 2>&1
    expect_code "verifying the bundle" "$?" 0
    expect_contains "verdict" "$(cat "$work/verify.txt")" "Signature verification: ok"
    # The signature covers the payload: one byte changed in it breaks the
    # signature, and the loader refuses it too.
    local size
    size=$(stat -c %s "$build/tavloader.exe")
    cp "$work/signed.exe" "$work/changed.exe"
    flip_byte "$work/changed.exe" $((size + 64 + 100))
    osslsigncode verify -CAfile "$work/keys/cert.pem" -in "$work/changed.exe" >/dev/null 2>&1 &&
        fail "a changed payload still verified"

    run_bundle "$work/signed.exe" -s
    expect_code "silent install from the signed bundle" "$run_code" 0
    local installed="$prefix/drive_c/Program Files (x86)/Tavelon 6"
    cmp -s "$installed/Tavlo6.exe" "$build/release/Tavlo6.exe" || fail "Tavlo6.exe wasn't installed"
    [ -z "$(ls "$prefix/drive_c/users/root/Temp" | grep '^Tav')" ] || fail "an unpacked folder was left"
    run_bundle "$work/changed.exe" -s
    # The shell sees the exit code's low 8 bits: 1620 is 84.
    expect_code "the changed bundle" "$run_code" $((1620 % 256))
}

test_BundleRefusesWhatItCantBundle() {
    cp -r "$build/release" "$work/release"
    printf 'File Copy: Tavlo6.exe\r\nfile copy: readme.txt\r\n' >"$work/release/TavUnInst.log"
    release bundle "$work/release" "$work/bundle.exe"
    expect_code "bundle of a release with errors" "$code" 1
    expect_contains "report" "$out" "line 2: error: not an entry"
    expect_eq "message" "$err" "release: the release has errors; nothing was bundled"
    [ -e "$work/bundle.exe" ] && fail "a bundle was written"

    cp -r "$build/release" "$work/good"
    release bundle "$work/good" "$work/good/bundle.exe"
    expect_code "bundle inside the release" "$code" 2
    expect_eq "message" "$err" "release: the bundle would lie inside the release it holds"
    ln -s "$work/good/readme.txt" "$work/good/Samples/link.tvs"
    release bundle "$work/good" "$work/good.exe"
    expect_code "release holding a link" "$code" 2
    expect_eq "message" "$err" "release: $work/good/Samples/link.tvs is neither a plain file nor a folder"
    [ -e "$work/good.exe" ] && fail "a bundle was written"
    ls -A "$work" | grep -q '^\.bundle\.' && fail "a scratch folder was left"

    # Names Windows takes for a device, or two names equal but for letter
    # case: refused by the check and so by the bundling, naming the file.
    cp -r "$build/release" "$work/names"
    : >"$work/names/Samples/aux.tvs"
    release bundle "$work/names" "$work/names.exe"
    expect_code "bundle of a release holding a device name" "$code" 1
    expect_contains "report" "$out" "error: Samples/aux.tvs: named like a device (CON, NUL, AUX, COM1, LPT1...): Windows opens the device"
    [ -e "$work/names.exe" ] && fail "a bundle was written"
    rm "$work/names/Samples/aux.tvs"
    cp "$work/names/readme.txt" "$work/names/README.txt"
    release check "$work/names"
    expect_code "check of a release holding names equal but for case" "$code" 1
    expect_contains "report" "$out" "in letter case alone: Windows takes them for one file"
    expect_contains "report" "$out" "README.txt"
    release bundle "$work/names" "$work/names.exe"
    expect_code "bundle of a release holding names equal but for case" "$code" 1
    [ -e "$work/names.exe" ] && fail "a bundle was written"

    release bundle "$work/good" "$work/signed.exe" --timestamp http://127.0.0.1:1/
    expect_code "time stamp without a key" "$code" 2
}
