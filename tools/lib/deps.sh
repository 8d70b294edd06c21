# Installs what building and running the program needs, when it is missing:
# the MinGW-w64 cross compiler, CMake, Debian's GoogleTest and LZMA SDK
# (lzma-dev) sources, Wine
# (32- and 64-bit) and Xvfb; then makes sure that 32-bit x86 code runs
# (i386.sh) and says how. Source this file and call ensure_deps; with the
# argument "release" it also installs what signing, packing and the package
# manifest need (osslsigncode, openssl, Python 3 with its YAML module).
. "$(dirname "${BASH_SOURCE[0]}")/i386.sh"

ensure_deps() {
    # Once per command: the demo starts itself again on a virtual display.
    [ -n "${TAVELON_DEPS_READY:-}" ] && return 0
    ensure_packages "$@"
    ensure_i386_runs
    export TAVELON_DEPS_READY=1
}

ensure_packages() {
    local need=()
    command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686 binutils-mingw-w64-i686 mingw-w64-tools)
    command -v cmake >/dev/null || need+=(cmake)
    [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
    [ -f /usr/include/lzma/LzmaDec.c ] || need+=(lzma-dev)
    command -v wine >/dev/null || need+=(wine wine64)
    dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
    command -v Xvfb >/dev/null || need+=(xvfb xauth)
    command -v xvfb-run >/dev/null || need+=(xvfb)
    [ -d /usr/share/wine/fonts ] || need+=(fonts-wine)
    # Japanese and Chinese letters for the wizard in those languages (Wine
    # finds the system's fonts; its own have none of them).
    [ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ] || need+=(fonts-wqy-microhei)
    command -v make >/dev/null || need+=(make)
    if [ "${1:-}" = release ]; then
        command -v osslsigncode >/dev/null || need+=(osslsigncode)
        command -v openssl >/dev/null || need+=(openssl)
        [ -x /usr/bin/python3 ] || need+=(python3)
        /usr/bin/python3 -c 'import yaml' 2>/dev/null || need+=(python3-yaml)
    fi
    [ ${#need[@]} -eq 0 ] && return 0
    echo "Installing: ${need[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
}
