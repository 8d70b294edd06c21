# Configures and builds the project into build/ (source this file).
build_project() {
    local root=$1
    cmake -S "$root" -B "$root/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null || return 1
    cmake --build "$root/build" -j "$(nproc)" 2>&1 | grep -v -E '^\[ *[0-9]+%\]' || true
    return "${PIPESTATUS[0]}"
}
