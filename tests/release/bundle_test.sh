# tools/release bundle: the release as one program, reproducible, signed as a
# whole, installed by running it; refused when the release or the signature
# fails; described to the package manager as an installer of type exe.

# install_bundle_silently BUNDLE: copies it into C:\Downloads of a fresh
# Wine prefix of the test's own and runs it with -s from there; the exit
# code is in $install_code, the install folder in $install_dir.
install_bundle_silently() {
    wine_env
    prefix=$work/prefix
    clone_wine_prefix "${TAVELON_WINE_TEMPLATE:-$build/wine/template}" "$prefix"
    mkdir -p "$prefix/drive_c/Downloads"
    cp "$1" "$prefix/drive_c/Downloads/Tavelon6Setup.exe"
    (cd "$prefix/drive_c/Downloads" &&
        WINEPREFIX=$prefix timeout 170 wine 'C:\Downloads\Tavelon6Setup.exe' -s </dev/null >/dev/null 2>&1)
    install_code=$?
    install_dir="$prefix/drive_c/Program Files (x86)/Tavelon 6"
}

test_BundleIsReproducibleAndInstalls() {
    release bundle "$build/release" "$work/one/Tavelon6Setup.exe"
    expect_code "a bundle into a missing folder" "$code" 2
    expect_contains "why" "$err" "can't write"
    mkdir -p "$work/one" "$work/two"
    release bundle "$build/release" "$work/one/Tavelon6Setup.exe"
    expect_code "bundle" "$code" 0
    expect_contains "report" "$out" "Checking the release in $(winpath "$build/release")
No problems found.
Bundled 10 files and 1 folder into $(winpath "$work/one/Tavelon6Setup.exe")"
    expect_contains "the SHA-256" "$out" "SHA-256: $(sha256_of "$work/one/Tavelon6Setup.exe")"
    # From another folder, with other file times: the same bytes.
    cp -r "$build/release" "$work/copy"
    touch -d 2001-02-03 "$work/copy/readme.txt" "$work/copy/Samples"
    release bundle "$work/copy" "$work/two/Tavelon6Setup.exe"
    cmp -s "$work/one/Tavelon6Setup.exe" "$work/two/Tavelon6Setup.exe" || fail "two bundles of one release differ"
    cmp -s "$work/one/Tavelon6Setup.exe" "$build/bundle/Tavelon6Setup.exe" || fail "the build's bundle differs"
    [ ! -e "$work/one/Tavelon6Setup.exe.partial" ] || fail "the partial file was left"
    install_bundle_silently "$work/one/Tavelon6Setup.exe"
    expect_code "installing the bundle" "$install_code" 0
    cmp -s "$install_dir/Tavlo6.exe" "$build/release/Tavlo6.exe" || fail "Tavlo6.exe was not installed"
    expect_eq "what is left in the temporary folder" "$(ls "$prefix"/drive_c/users/*/Temp 2>/dev/null)" ""
}

test_SignedBundleVerifiesAndInstalls() {
    make_signing_key "$work/keys" unused
    release bundle "$build/release" "$work/Tavelon6Setup.exe" --sign "$work/keys/key.pem" "$work/keys/cert.pem"
    expect_code "signed bundle" "$code" 0
    expect_contains "report" "$out" "Signed Tavelon6Setup.exe (SHA-256, \"Tavelon 6\", http://www.orvane.example)"
    expect_contains "the SHA-256 of the signed file" "$out" "SHA-256: $(sha256_of "$work/Tavelon6Setup.exe")"
    local verified
    verified=$(osslsigncode verify -CAfile "$work/keys/cert.pem" -in "$work/Tavelon6Setup.exe" 2>&1)
    expect_code "verifying the bundle" $? 0
    expect_contains "its digest" "$verified" "Message digest algorithm  : SHA256"
    expect_contains "its product name" "$verified" "Text description: Tavelon 6"
    cmp -s "$work/Tavelon6Setup.exe" "$build/bundle/Tavelon6Setup.exe" && fail "the bundle is unsigned"
    # The signature covers the payload: a changed payload byte breaks it.
    cp "$work/Tavelon6Setup.exe" "$work/changed.exe"
    printf '\x00' | dd of="$work/changed.exe" bs=1 seek=60000 conv=notrunc 2>/dev/null
    osslsigncode verify -CAfile "$work/keys/cert.pem" -in "$work/changed.exe" >/dev/null 2>&1 &&
        fail "a changed payload still verifies"
    install_bundle_silently "$work/Tavelon6Setup.exe"
    expect_code "installing the signed bundle" "$install_code" 0
    [ -f "$install_dir/Tavlo6.exe" ] || fail "the signed bundle installed nothing"
}

test_BundlingFailuresLeaveNoBundle() {
    # A key that doesn't belong to the certificate: signing fails.
    make_signing_key "$work/keys" unused
    make_signing_key "$work/other" unused
    release bundle "$build/release" "$work/Tavelon6Setup.exe" --sign "$work/other/key.pem" "$work/keys/cert.pem"
    expect_code "signing with another key" "$code" 1
    expect_contains "why" "$err" "signing Tavelon6Setup.exe failed"
    [ ! -e "$work/Tavelon6Setup.exe" ] || fail "an unsigned bundle was left"
    # A release with errors is not bundled.
    cp -r "$build/release" "$work/broken"
    rm "$work/broken/TavUnInst.log"
    release bundle "$work/broken" "$work/Tavelon6Setup.exe"
    expect_code "a release without its manifest" "$code" 1
    [ ! -e "$work/Tavelon6Setup.exe" ] || fail "a bundle of a broken release was written"
    release bundle "$work/missing" "$work/Tavelon6Setup.exe"
    expect_code "a missing release" "$code" 2
    release bundle "$build/release" "$work/Tavelon6Setup.exe" --timestamp http://127.0.0.1:9/
    expect_code "a time stamp without a signature" "$code" 2
}

test_WingetDescribesABundleAsAnExeInstaller() {
    release winget "$build/bundle/Tavelon6Setup.exe" --id Orvane.Tavelon \
        --url https://downloads.orvane.example/tavelon/Tavelon6Setup.exe --out "$work/manifest"
    expect_code "winget" "$code" 0
    local sha
    sha=$(sha256_of "$build/bundle/Tavelon6Setup.exe")
    local checked
    checked=$($python - "$work/manifest/Orvane.Tavelon.installer.yaml" "$sha" <<'PY'
import sys, yaml
doc = yaml.safe_load(open(sys.argv[1]))
problems = []
def want(what, got, expected):
    if got != expected:
        problems.append("%s: %r, expected %r" % (what, got, expected))
want("type", doc.get("InstallerType"), "exe")
want("no nested installer", "NestedInstallerType" in doc or "NestedInstallerFiles" in doc, False)
want("silent", doc["InstallerSwitches"]["Silent"], "-s -allusers")
want("silent with progress", doc["InstallerSwitches"]["SilentWithProgress"], "-passive -allusers")
want("sha", doc["Installers"][0]["InstallerSha256"], sys.argv[2])
codes = {c["InstallerReturnCode"]: c["ReturnResponse"] for c in doc["ExpectedReturnCodes"]}
want("codes", codes, {1: "contactSupport", 1602: "cancelledByUser", 1603: "contactSupport",
                      1618: "installInProgress", 3010: "rebootRequiredToFinish", 1620: "contactSupport"})
want("version", doc["PackageVersion"], "6.0.1.0")
want("entry", doc["AppsAndFeaturesEntries"][0]["DisplayVersion"], "6.00.01")
print("\n".join(problems))
PY
)
    expect_eq "the installer manifest" "$checked" ""
    # A damaged bundle gives no manifest.
    cp "$build/bundle/Tavelon6Setup.exe" "$work/changed.exe"
    printf '\x00' | dd of="$work/changed.exe" bs=1 seek=60000 conv=notrunc 2>/dev/null
    release winget "$work/changed.exe" --id Orvane.Tavelon --url https://x.example/t.exe --out "$work/m2"
    expect_code "winget of a damaged bundle" "$code" 2
}
