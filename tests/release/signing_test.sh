# Signing a release while it is built: the signatures verify against the
# signing certificate and name the product and its web site, TavUnInst.exe
# stays a byte copy of setup.exe, the signed setup.exe installs; a signature
# that can't be made leaves no release behind.

# verify_signed PROGRAM CERT: osslsigncode's verdict on the signature.
verify_signed() {
    osslsigncode verify -CAfile "$2" -in "$1" >"$work/verify.txt" 2>&1
    verify_code=$?
    verify_out=$(cat "$work/verify.txt")
}

test_SigningWithPemKeyVerifiesAndInstalls() {
    make_signing_key "$work/keys" unused
    make_staging "$work/staging"
    release build "$work/staging" "$work/release" --rename agreement.txt License.txt --delete Tavlo5Notes.txt \
        --sign "$work/keys/key.pem" "$work/keys/cert.pem"
    expect_code "signed build" "$code" 0
    expect_eq "report" "$out" "Signed setup.exe and its copy TavUnInst.exe (SHA-256, \"Tavelon 6\", http://www.orvane.example)
The signature has no time stamp: Windows stops trusting it when the certificate expires (--timestamp URL adds one).
Built the release in $(winpath "$work/release")
Checking the release in $(winpath "$work/release")
No problems found."
    local program
    for program in setup.exe TavUnInst.exe; do
        verify_signed "$work/release/$program" "$work/keys/cert.pem"
        expect_code "verifying $program" "$verify_code" 0
        expect_contains "$program's digest" "$verify_out" "Message digest algorithm  : SHA256"
        expect_contains "$program's product name" "$verify_out" "Text description: Tavelon 6"
        expect_contains "$program's web site" "$verify_out" "URL description: http://www.orvane.example"
        expect_contains "$program's time stamp" "$verify_out" "Timestamp is not available"
    done
    cmp -s "$work/release/setup.exe" "$work/release/TavUnInst.exe" || fail "TavUnInst.exe is not a copy of setup.exe"
    cmp -s "$work/release/setup.exe" "$build/setup.exe" && fail "setup.exe is the unsigned program"
    # Against another certificate the signature doesn't verify.
    make_signing_key "$work/other" unused
    verify_signed "$work/release/setup.exe" "$work/other/cert.pem"
    [ "$verify_code" -ne 0 ] || fail "the signature verified against a certificate that didn't make it"

    install_silently "$work/release"
    expect_code "silent install of the signed release" "$install_code" 0
    cmp -s "$install_dir/TavUnInst.exe" "$work/release/setup.exe" || fail "the installed uninstaller isn't the signed program"
    cmp -s "$install_dir/Tavlo6.exe" "$work/release/Tavlo6.exe" || fail "Tavlo6.exe wasn't installed"
}

test_SigningWithPkcs12TakesThePasswordFromTheEnvironment() {
    make_signing_key "$work/keys" "open sesame"
    make_staging "$work/staging"
    TAVELON_SIGN_PASSWORD="open sesame" release build "$work/staging" "$work/release" \
        --sign-pkcs12 "$work/keys/keycert.p12"
    expect_code "signed build" "$code" 0
    expect_contains "report" "$out" "Signed setup.exe and its copy TavUnInst.exe"
    verify_signed "$work/release/setup.exe" "$work/keys/cert.pem"
    expect_code "verifying setup.exe" "$verify_code" 0
    cmp -s "$work/release/setup.exe" "$work/release/TavUnInst.exe" || fail "TavUnInst.exe is not a copy of setup.exe"
}

test_SigningWithTimeStampCarriesTheServersStamp() {
    make_signing_key "$work/keys" unused
    start_time_stamp_server "$work/tsa"
    make_staging "$work/staging"
    release build "$work/staging" "$work/release" --sign "$work/keys/key.pem" "$work/keys/cert.pem" \
        --timestamp "$time_stamp_url"
    expect_code "signed build" "$code" 0
    expect_contains "report" "$out" "Signed setup.exe and its copy TavUnInst.exe (SHA-256, \"Tavelon 6\", http://www.orvane.example)
The signature carries a time stamp of $time_stamp_url.
Built the release in"
    osslsigncode verify -CAfile "$work/keys/cert.pem" -TSA-CAfile "$work/tsa/tsacert.pem" \
        -in "$work/release/TavUnInst.exe" >"$work/verify.txt" 2>&1
    expect_code "verifying the stamped TavUnInst.exe" "$?" 0
    expect_contains "time stamp" "$(cat "$work/verify.txt")" "Timestamp Server Signature verification: ok"
    cmp -s "$work/release/setup.exe" "$work/release/TavUnInst.exe" || fail "TavUnInst.exe is not a copy of setup.exe"
}

test_SigningFailureLeavesNoRelease() {
    make_signing_key "$work/keys" "open sesame"
    make_signing_key "$work/other" unused
    local k=$work/keys
    # name | password | signing arguments
    local cases=(
        "key of another certificate||--sign $work/other/key.pem $k/cert.pem"
        "wrong PKCS#12 password|guessed|--sign-pkcs12 $k/keycert.p12"
        "no PKCS#12 password||--sign-pkcs12 $k/keycert.p12"
        "time-stamp server unreachable||--sign $k/key.pem $k/cert.pem --timestamp http://127.0.0.1:9/"
        "certificate that is no certificate||--sign $k/key.pem $k/key.pem"
    )
    make_staging "$work/staging"
    local entry name password arguments
    for entry in "${cases[@]}"; do
        IFS='|' read -r name password arguments <<<"$entry"
        rm -rf "$work/release"
        # shellcheck disable=SC2086 # the arguments are words without spaces
        TAVELON_SIGN_PASSWORD=$password release build "$work/staging" "$work/release" $arguments
        expect_code "$name" "$code" 1
        expect_contains "$name: message" "$err" "release: signing setup.exe failed; no release was made."
        [ -e "$work/release" ] && fail "$name: a release folder was left"
        expect_eq "$name: report" "$out" ""
    done
    # A release folder that exists and is empty stays so.
    mkdir "$work/release"
    release build "$work/staging" "$work/release" --sign "$work/other/key.pem" "$k/cert.pem"
    expect_code "mismatched key into an empty folder" "$code" 1
    expect_eq "the empty release folder" "$(ls -A "$work/release")" ""
}

test_SigningArgumentsItCantUseEndWithExitCode2() {
    make_signing_key "$work/keys" unused
    make_staging "$work/staging"
    local k=$work/keys
    # name | arguments | message
    local cases=(
        "time stamp without signature|--timestamp http://127.0.0.1:9/|release: --timestamp stamps a signature: give --sign or --sign-pkcs12"
        "two keys|--sign $k/key.pem $k/cert.pem --sign-pkcs12 $k/keycert.p12|release: --sign and --sign-pkcs12 name two signing keys; give one"
        "missing key file|--sign $k/none.pem $k/cert.pem|release: there is no file $k/none.pem to sign with"
        "certificate missing|--sign $k/key.pem|release: --sign needs a key and a certificate file (PEM)"
        "time stamp without address|--sign $k/key.pem $k/cert.pem --timestamp|release: --timestamp needs the address of a time-stamp server"
    )
    local entry name arguments message
    for entry in "${cases[@]}"; do
        IFS='|' read -r name arguments message <<<"$entry"
        # shellcheck disable=SC2086
        release build "$work/staging" "$work/release" $arguments
        expect_code "$name" "$code" 2
        expect_eq "$name: message" "$err" "$message"
        [ -e "$work/release" ] && fail "$name: a release folder was made"
    done
}
