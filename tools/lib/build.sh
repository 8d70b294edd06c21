# Configures and builds the project into build/ (source this file).
#   build_project ROOT [TARGET...]   all targets when none is named
build_project() {
    local root=$1 target status
    shift
    local targets=()
    for target in "$@"; do targets+=(--target "$target"); done
    cmake --no-warn-unused-cli -S "$root" -B "$root/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null || return 1
    # Progress lines are left out; warnings and errors stay.
    cmake --build "$root/build" -j "$(nproc)" "${targets[@]}" 2>&1 | { grep -v -E '^\[ *[0-9]+%\]' || true; }
    status=${PIPESTATUS[0]}
    return "$status"
}
