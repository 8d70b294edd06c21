#!/usr/bin/env bash
# Runs the release tool (BUILD_DIR/tools/tavrelease.exe) under Wine, in a
# throwaway clone of the Wine template that is removed afterwards, so that
# nothing of the run stays behind. Arguments that are absolute Linux paths
# are handed over as Windows paths on drive Z:; the exit code is the tool's.
# Usage: run_release_tool.sh BUILD_DIR [--program EXE] ARGS...
# (--program runs another of the build's tools, such as tools/tavbundle.exe.)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_prefix.sh"
wine_env

build=$1
shift
program=$build/tools/tavrelease.exe
if [ "${1:-}" = --program ]; then
    program=$2
    shift 2
fi
template=${TAVELON_WINE_TEMPLATE:-$build/wine/template}
ensure_wine_template "$template"

args=()
for arg in "$@"; do
    case "$arg" in
        /*) arg=$(winpath "$arg") ;;
    esac
    args+=("$arg")
done

mkdir -p "$build/wine"
prefix=$(mktemp -d "$build/wine/release-tool.XXXXXX")
clone_wine_prefix "$template" "$prefix"
export WINEPREFIX=$prefix
# The tool writes text with CR LF line ends.
wine "$program" "${args[@]}" </dev/null | tr -d '\r'
rc=${PIPESTATUS[0]}
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
rm -rf "$prefix"
exit "$rc"
