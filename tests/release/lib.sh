# What the release tests share (sourced by run_case.sh): a work folder of
# the test's own, checks that say what differed, throwaway signing keys, the
# release commands over the build, and a silent install in a Wine prefix of
# the test's own.
build=${TAVELON_BUILD_DIR:?TAVELON_BUILD_DIR names the build folder}
source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$source_root/tools/lib/wine_prefix.sh"
python=/usr/bin/python3

work=$(mktemp -d "${TMPDIR:-/tmp}/tavelon-release-test.XXXXXX")
failures=0
prefix=""
server=""

end_test() {
    [ -z "$server" ] || kill "$server" 2>/dev/null
    if [ -n "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -k 2>/dev/null
        WINEPREFIX=$prefix wineserver -w 2>/dev/null
    fi
    rm -rf "$work"
}
trap end_test EXIT

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# expect_eq WHAT ACTUAL EXPECTED
expect_eq() {
    [ "$2" == "$3" ] || fail "$1: got [$2], expected [$3]"
}

# expect_code WHAT ACTUAL EXPECTED
expect_code() {
    [ "$2" -eq "$3" ] || fail "$1: exit code $2, expected $3"
}

# expect_contains WHAT TEXT PART
expect_contains() {
    case "$2" in
        *"$3"*) ;;
        *) fail "$1: [$3] not in [$2]" ;;
    esac
}

# flip_byte FILE OFFSET: the byte at OFFSET inverted, so that the file is
# changed whatever the byte was (writing a fixed byte may write the same).
flip_byte() {
    "$python" - "$1" "$2" <<'EOF_FLIP'
import sys
path, offset = sys.argv[1], int(sys.argv[2])
with open(path, "r+b") as f:
    f.seek(offset)
    byte = f.read(1)[0]
    f.seek(offset)
    f.write(bytes([byte ^ 0xFF]))
EOF_FLIP
}

# release ARGS...: the release commands over the build; output and exit code
# in $out and $code (standard error in $err).
release() {
    "$source_root/tools/lib/release_commands.sh" "$build" "$@" >"$work/out.txt" 2>"$work/err.txt"
    code=$?
    out=$(cat "$work/out.txt")
    err=$(cat "$work/err.txt")
}

# A self-signed code-signing certificate and its key in FOLDER: key.pem,
# cert.pem, and keycert.p12 with the password given.
make_signing_key() {
    local folder=$1 password=$2
    mkdir -p "$folder"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Orvane Test Signing" \
        -addext "extendedKeyUsage=codeSigning" \
        -keyout "$folder/key.pem" -out "$folder/cert.pem" 2>/dev/null || fail "openssl made no key"
    openssl pkcs12 -export -inkey "$folder/key.pem" -in "$folder/cert.pem" -out "$folder/keycert.p12" \
        -passout "pass:$password" 2>/dev/null || fail "openssl made no PKCS#12 file"
}

# start_time_stamp_server FOLDER: a throwaway RFC 3161 time-stamp server with
# its certificate FOLDER/tsacert.pem; its address is in $time_stamp_url.
start_time_stamp_server() {
    local folder=$1
    mkdir -p "$folder"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Orvane Test Time Stamps" \
        -addext "extendedKeyUsage=critical,timeStamping" \
        -keyout "$folder/tsakey.pem" -out "$folder/tsacert.pem" 2>/dev/null || fail "openssl made no time-stamp key"
    cat >"$folder/tsa.cnf" <<'EOF'
[tsa]
default_tsa = tsa_config
[tsa_config]
serial = ./serial
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
ess_cert_id_alg = sha256
EOF
    echo 01 >"$folder/serial"
    "$python" "$source_root/tests/release/time_stamp_server.py" "$folder" >"$folder/port.txt" &
    server=$!
    local _
    for _ in $(seq 100); do
        [ -s "$folder/port.txt" ] && break
        sleep 0.1
    done
    time_stamp_url=http://127.0.0.1:$(cat "$folder/port.txt")/
}

# A staging folder as the sample release is built from.
make_staging() {
    local staging=$1
    cp -r "$build/release-staging" "$staging"
}

# The sha256 of a file in upper case.
sha256_of() { sha256sum "$1" | cut -d' ' -f1 | tr a-f A-F; }

# install_silently RELEASE_FOLDER: copies the release into C:\Tavelon 6 Setup
# of a fresh Wine prefix of the test's own and runs setup.exe -s there; the
# exit code is in $install_code, the install folder in $install_dir.
install_silently() {
    wine_env
    prefix=$work/prefix
    clone_wine_prefix "${TAVELON_WINE_TEMPLATE:-$build/wine/template}" "$prefix"
    cp -r "$1" "$prefix/drive_c/Tavelon 6 Setup"
    WINEPREFIX=$prefix timeout 170 wine 'C:\Tavelon 6 Setup\setup.exe' -s </dev/null >/dev/null 2>&1
    install_code=$?
    install_dir="$prefix/drive_c/Program Files (x86)/Tavelon 6"
}

# uninstall_value NAME: a value of the uninstall entry the install wrote
# (32-bit view).
uninstall_value() {
    WINEPREFIX=$prefix wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavelon 6' \
        /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}
