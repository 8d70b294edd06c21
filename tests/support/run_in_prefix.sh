#!/usr/bin/env bash
# Runs one Windows test program under Wine in a throwaway prefix of its own,
# cloned from the suite's template, so that no test sees another's files,
# registry, named objects or pending restart operations.
# Usage: run_in_prefix.sh PROGRAM.exe [ARGS...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/lib/wine_prefix.sh"
wine_env

build=${TAVELON_BUILD_DIR:?TAVELON_BUILD_DIR names the build folder}
template=${TAVELON_WINE_TEMPLATE:-$build/wine/template}
ensure_wine_template "$template"

# One prefix per test case: name it after the program, its arguments and
# the screen resolution it runs at.
key=$(printf '%s\0' "${TAVELON_DPI:-}" "${TAVELON_LOCALE:-}" "$@" | md5sum | cut -c1-12)
prefix=$build/wine/run/$(basename "$1" .exe)-$key
clone_wine_prefix "$template" "$prefix"
export WINEPREFIX=$prefix

# With TAVELON_LOCALE (such as de_DE.UTF-8) every program of the prefix
# runs with that user interface language and code page: Wine takes both
# from LC_ALL, per process, whether or not the locale is generated here.
[ -z "${TAVELON_LOCALE:-}" ] || export LC_ALL=$TAVELON_LOCALE

# Where the tests find the build's artefacts, as Windows paths.
export TAVELON_RELEASE=$(winpath "$build/release")
export TAVELON_VARIANTS=$(winpath "$build/variants")
export TAVELON_TOOLS=$(winpath "$build/testtools")
export TAVELON_BUILD=$(winpath "$build")

# Window tests (TAVELON_DESKTOP set to a size such as 800x600) get a display
# of their own, so that no other test's windows cover what they look at, and
# a Wine desktop of that size, which draws title bars; their screenshots go
# to build/screenshots. With TAVELON_DPI (such as 144 for 150 %) the
# prefix's screen has that resolution, and the desktop grows with it.
xvfb=
end_xvfb() { [ -z "$xvfb" ] || kill $xvfb 2>/dev/null; }
trap end_xvfb EXIT
trap 'exit 143' TERM INT
if [ -n "${TAVELON_DPI:-}" ]; then
    use_screen_dpi "$prefix" "$TAVELON_DPI"
    [ -z "${TAVELON_DESKTOP:-}" ] || TAVELON_DESKTOP=$(scaled_size "$TAVELON_DESKTOP" "$TAVELON_DPI")
fi
if [ -n "${TAVELON_DESKTOP:-}" ]; then
    use_virtual_desktop "$prefix" "$TAVELON_DESKTOP"
    mkdir -p "$build/screenshots"
    export TAVELON_SCREENSHOTS=$(winpath "$build/screenshots")
    display_file=$prefix.display
    Xvfb -displayfd 3 -screen 0 "${TAVELON_DESKTOP}x24" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 300); do
        [ -s "$display_file" ] && break
        kill -0 $xvfb 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$display_file" ]; then
        echo "run_in_prefix: Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=:$(tr -d '[:space:]' <"$display_file")
    rm -f "$display_file"
fi

# GoogleTest writes its report before the program ends. Wine has been seen,
# rarely, to hang in a process's teardown after the report was complete; the
# runner then ends the prefix's processes once the report is a few seconds
# old, takes the result from the report and says so.
report=$prefix.json
rm -f "$report"
gtest_args=()
case " $* " in *" --gtest_filter="*) gtest_args=("--gtest_output=json:$(winpath "$report")") ;; esac

run_wine() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a wine "$@"
    else
        wine "$@"
    fi
}
run_wine "$@" "${gtest_args[@]}" &
child=$!
report_age=0
while kill -0 "$child" 2>/dev/null; do
    if [ -s "$report" ]; then
        report_age=$((report_age + 1))
        if [ "$report_age" -ge 20 ]; then
            echo "run_in_prefix: the test program's report is complete but Wine did not end the process; ending it" >&2
            wineserver -k 2>/dev/null
            wait "$child" 2>/dev/null
            # The first counts in the report are the whole program's.
            tests=$(grep -m1 -o '"tests": [0-9]*' "$report" | grep -o '[0-9]*$')
            failures=$(grep -m1 -o '"failures": [0-9]*' "$report" | grep -o '[0-9]*$')
            if [ "${tests:-0}" -gt 0 ] && [ "${failures:-1}" -eq 0 ]; then
                rc=0
            else
                rc=1
            fi
            break
        fi
    fi
    sleep 0.5
done
if [ -z "${rc:-}" ]; then
    wait "$child"
    rc=$?
fi
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
[ "$rc" -eq 0 ] && [ -z "${TAVELON_KEEP_PREFIX:-}" ] && rm -rf "$prefix" "$report"
exit $rc
