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

# One prefix per test case: name it after the program and its arguments.
key=$(printf '%s\0' "$@" | md5sum | cut -c1-12)
prefix=$build/wine/run/$(basename "$1" .exe)-$key
clone_wine_prefix "$template" "$prefix"
export WINEPREFIX=$prefix

# Where the tests find the build's artefacts, as Windows paths.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export TAVELON_RELEASE=$(winpath "$build/release")
export TAVELON_VARIANTS=$(winpath "$build/variants")
export TAVELON_TOOLS=$(winpath "$build/testtools")

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a wine "$@"
else
    wine "$@"
fi
rc=$?
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
[ "$rc" -eq 0 ] && [ -z "${TAVELON_KEEP_PREFIX:-}" ] && rm -rf "$prefix"
exit $rc
