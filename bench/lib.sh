# What bench/run and bench/profile share (source this file after setting
# root to the repository's root).
#   bench_enter PACKAGES -- SCRIPT ARGS...
#                        installs what is missing (the project's packages and
#                        PACKAGES, Debian names), says how 32-bit code runs
#                        (kept in TAVELON_BENCH_MODE), and runs SCRIPT again
#                        on a virtual display when there is none
#   bench_build          setup.exe, the sample release, the bundle's loader
#                        and writer, and the benchmark's programs
#                        (build/bench/tools)
#   bench_start_prefix   a fresh clone of the Wine template in
#                        build/bench/prefix, with C:\bench\{payload,nsis,tools,bundle}
#                        linked to build/bench, and its wineserver kept
#                        running until the script ends
. "$root/tools/lib/deps.sh"
. "$root/tools/lib/build.sh"
. "$root/tools/lib/wine_prefix.sh"

bench=$root/build/bench

bench_ensure_packages() {
    local package need=()
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || need+=("$package")
    done
    [ ${#need[@]} -eq 0 ] && return 0
    echo "Installing: ${need[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
}

bench_enter() {
    local packages=()
    while [ "$1" != -- ]; do packages+=("$1"); shift; done
    shift
    if [ -z "${TAVELON_BENCH_MODE:-}" ]; then
        ensure_packages
        bench_ensure_packages "${packages[@]}"
        local mode
        mode=$(ensure_i386_runs) || exit 1
        printf '%s\n' "$mode"
        # The last line says how 32-bit code runs here; the results repeat it.
        export TAVELON_BENCH_MODE=${mode##*$'\n'}
    fi
    # Programs that make windows need a display; like the tests, run on a
    # virtual one when there is none.
    if [ -z "${DISPLAY:-}" ]; then
        exec xvfb-run -a "$@"
    fi
}

bench_build() {
    echo "Building setup.exe, the sample release and the benchmark's programs..."
    build_project "$root" setup release tavloader tavbundle
    cmake --no-warn-unused-cli -S "$root/bench" -B "$bench/tools" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
    cmake --build "$bench/tools" 2>&1 | { grep -v -E '^\[ *[0-9]+%\]' || true; }
}

bench_start_prefix() {
    wine_env
    local template=${TAVELON_WINE_TEMPLATE:-$root/build/wine/template} folder
    echo "Preparing a Wine prefix (the first time takes a minute)..."
    ensure_wine_template "$template"
    export WINEPREFIX=$bench/prefix
    # A wineserver left running by an earlier, interrupted run goes first.
    [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
    clone_wine_prefix "$template" "$WINEPREFIX"
    mkdir -p "$WINEPREFIX/drive_c/bench"
    mkdir -p "$bench/bundle"
    for folder in payload nsis tools bundle; do
        ln -s "$bench/$folder" "$WINEPREFIX/drive_c/bench/$folder"
    done
    # One Windows session for the whole run: every program meets the same
    # running wineserver.
    wineserver -p
    trap 'wineserver -k 2>/dev/null || true' EXIT
}
