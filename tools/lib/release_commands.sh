#!/usr/bin/env bash
# The commands of tools/release over a built project, without building or
# installing anything (tools/release does that first; the tests call this
# directly). Usage: release_commands.sh BUILD_DIR COMMAND ARGS...
#   check RELEASE_FOLDER [--plan] [--previous OLD_RELEASE_FOLDER]
#   build STAGING_FOLDER RELEASE_FOLDER [--rename FILE NEW_NAME]... [--delete NAME]...
#         [--sign KEY CERT | --sign-pkcs12 FILE] [--timestamp URL]
#   pack RELEASE_FOLDER OUT.zip
#   bundle RELEASE_FOLDER OUT.exe [--sign KEY CERT | --sign-pkcs12 FILE] [--timestamp URL]
#   winget RELEASE.zip|BUNDLE.exe --id ID --url URL [--out DIR] [--publisher TEXT]
#         [--name TEXT] [--license TEXT] [--short-description TEXT]
# Exit code 0 without errors, 1 with errors (a release that fails its check,
# a signature that can't be made), 2 for a command that can't be carried out.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
tool=$here/run_release_tool.sh
password_variable=TAVELON_SIGN_PASSWORD

refuse() {
    echo "release: $1" >&2
    exit 2
}

# Signs SOURCE into TARGET with osslsigncode: SHA-256, the product's name and
# web site in the signature, the time stamp of an RFC 3161 server when one
# is named. The password of an encrypted key or of a PKCS#12 file comes from
# the environment and reaches osslsigncode through a pipe, never on a
# command line that other users' ps shows.
sign_program() {
    local source=$1 target=$2 what=${3:-setup.exe and its copy TavUnInst.exe}
    local failed=${4:-signing setup.exe failed; no release was made} name site
    local key_args=()
    if [ -n "$pkcs12" ]; then
        key_args=(-pkcs12 "$pkcs12")
    else
        key_args=(-certs "$cert" -key "$key")
    fi
    # The product's name and web site as the program's constants hold them.
    name=$(sed -n 's/^constexpr const char kName\[\] = "\(.*\)";.*/\1/p' "$here/../../src/base/product.h")
    site=$(sed -n 's/^constexpr const char kWebSite\[\] = "\(.*\)";.*/\1/p' "$here/../../src/base/product.h")
    if [ -z "$name" ] || [ -z "$site" ]; then
        echo "release: the product's name and web site can't be read from src/base/product.h; nothing was signed" >&2
        return 1
    fi
    local ts_args=()
    [ -n "$timestamp" ] && ts_args=(-ts "$timestamp")
    local log=$scratch/osslsigncode.txt
    if [ -n "${!password_variable:-}" ]; then
        osslsigncode sign -h sha256 -n "$name" -i "$site" "${key_args[@]}" "${ts_args[@]}" \
            -readpass <(printf '%s' "${!password_variable}") -in "$source" -out "$target" </dev/null >"$log" 2>&1
    else
        osslsigncode sign -h sha256 -n "$name" -i "$site" "${key_args[@]}" "${ts_args[@]}" \
            -in "$source" -out "$target" </dev/null >"$log" 2>&1
    fi
    local status=$?
    if [ $status -ne 0 ] || [ ! -s "$target" ]; then
        echo "release: $failed. osslsigncode says:" >&2
        grep -v -E '^[0-9A-F]{16}:error:' "$log" | sed 's/^/  /' >&2
        return 1
    fi
    echo "Signed $what (SHA-256, \"$name\", $site)"
    if [ -n "$timestamp" ]; then
        echo "The signature carries a time stamp of $timestamp."
    else
        echo "The signature has no time stamp: Windows stops trusting it when the certificate expires (--timestamp URL adds one)."
    fi
}

# read_signing_options ARGS...: the signing options into key, cert, pkcs12
# and timestamp (files made full), every other argument into rest; refuses
# what can't be signed with.
read_signing_options() {
    key="" cert="" pkcs12="" timestamp=""
    rest=()
    while [ $# -gt 0 ]; do
        case "$1" in
            --sign)
                [ $# -ge 3 ] || refuse "--sign needs a key and a certificate file (PEM)"
                key=$(realpath -m "$2") cert=$(realpath -m "$3")
                shift 3 ;;
            --sign-pkcs12)
                [ $# -ge 2 ] || refuse "--sign-pkcs12 needs a PKCS#12 file"
                pkcs12=$(realpath -m "$2")
                shift 2 ;;
            --timestamp)
                [ $# -ge 2 ] || refuse "--timestamp needs the address of a time-stamp server"
                timestamp=$2
                shift 2 ;;
            *)
                rest+=("$1")
                shift ;;
        esac
    done
    [ -n "$key" ] && [ -n "$pkcs12" ] && refuse "--sign and --sign-pkcs12 name two signing keys; give one"
    [ -z "$key$pkcs12" ] && [ -n "$timestamp" ] && refuse "--timestamp stamps a signature: give --sign or --sign-pkcs12"
    return 0
}

build_release() {
    [ $# -ge 2 ] || refuse "usage: build STAGING_FOLDER RELEASE_FOLDER [options]"
    local staging=$1 release=$2
    shift 2
    read_signing_options "$@"
    local setup=$build/setup.exe
    if [ -n "$key$pkcs12" ]; then
        local file files=("$key" "$cert" "$pkcs12")
        for file in "${files[@]}"; do
            [ -z "$file" ] || [ -f "$file" ] || refuse "there is no file $file to sign with"
        done
        # The builder gets the signed program and copies it as TavUnInst.exe,
        # so both are the same signed bytes; when signing fails the builder
        # never runs and no release folder is made.
        scratch=$(mktemp -d)
        trap 'rm -rf "$scratch"' EXIT
        sign_program "$setup" "$scratch/setup.exe" || exit 1
        setup=$scratch/setup.exe
    fi
    "$tool" "$build" build "$staging" "$release" "$setup" ${rest[@]+"${rest[@]}"}
}

# bundle RELEASE_FOLDER OUT.exe [signing options]: checks the release, appends
# it to the loader as one compressed payload and signs the result.
bundle_release() {
    [ $# -ge 2 ] || refuse "usage: bundle RELEASE_FOLDER OUT.exe [--sign KEY CERT | --sign-pkcs12 FILE] [--timestamp URL]"
    local release=$1 target=$2 status
    shift 2
    read_signing_options "$@"
    [ ${#rest[@]} -eq 0 ] || refuse "unknown option ${rest[0]}"
    local file
    for file in "$key" "$cert" "$pkcs12"; do
        [ -z "$file" ] || [ -f "$file" ] || refuse "there is no file $file to sign with"
    done
    [ -d "$release" ] || refuse "there is no release folder $release"
    case "$(realpath -m "$target")/" in
        "$(realpath -m "$release")"/*) refuse "the bundle would lie inside the release it holds" ;;
    esac
    # Wine shows a Linux link to a file as the file: refused here, as pack
    # refuses it.
    local odd
    odd=$(find "$release" -mindepth 1 ! -type f ! -type d -print -quit)
    [ -z "$odd" ] || refuse "$odd is neither a plain file nor a folder"
    "$tool" "$build" check "$release"
    status=$?
    if [ $status -eq 1 ]; then
        echo "release: the release has errors; nothing was bundled" >&2
        exit 1
    fi
    [ $status -eq 0 ] || exit "$status"
    scratch=$(mktemp -d "$(dirname "$(realpath -m "$target")")/.bundle.XXXXXX") || refuse "can't write beside $target"
    trap 'rm -rf "$scratch"' EXIT
    "$tool" "$build" --program "$build/tools/tavbundle.exe" "$build/tavloader.exe" "$release" "$scratch/bundle.exe" ||
        exit 2
    # Signed after the payload is appended, so that the signature covers it;
    # the loader finds its payload from its own headers, not from the end.
    if [ -n "$key$pkcs12" ]; then
        sign_program "$scratch/bundle.exe" "$scratch/signed.exe" "the bundle" "signing the bundle failed; no bundle was made" ||
            exit 1
        mv "$scratch/signed.exe" "$scratch/bundle.exe"
    fi
    mv -f "$scratch/bundle.exe" "$target" || refuse "can't write $target"
    echo "Wrote the bundle $target"
    echo "SHA-256: $(sha256sum "$target" | cut -d' ' -f1 | tr a-f A-F)"
}

pack_release() {
    [ $# -eq 2 ] || refuse "usage: pack RELEASE_FOLDER OUT.zip"
    local release=$1 archive=$2 status
    "$tool" "$build" check "$release"
    status=$?
    if [ $status -eq 1 ]; then
        echo "release: the release has errors; nothing was packed" >&2
        exit 1
    fi
    [ $status -eq 0 ] || exit "$status"
    /usr/bin/python3 "$here/release_zip.py" pack "$release" "$archive"
}

command=${1:-}
[ $# -ge 1 ] && shift
case "$command" in
    check)
        exec "$tool" "$build" check "$@" ;;
    build)
        build_release "$@" ;;
    pack)
        pack_release "$@" ;;
    bundle)
        bundle_release "$@" ;;
    winget)
        exec /usr/bin/python3 "$here/winget_manifest.py" "$tool" "$build" "$@" ;;
    *)
        refuse "unknown command ${command:-(none)}" ;;
esac
