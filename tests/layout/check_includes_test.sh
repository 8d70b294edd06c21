#!/usr/bin/env bash
# The layout check on the project's own tree, and on small trees that break
# the rule in each way it guards against, which it must refuse.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=${1:?usage: check_includes_test.sh ROOT}
failed=0

if ! bash "$here/check_includes.sh" "$root"; then
    echo "FAIL: the project's own includes break the layout"
    failed=1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Each case: the file to write, its include, and whether the check must pass.
cases=(
    "src/base/state.cpp|platform/paths.h|pass"
    "src/wizard/page.cpp|base/setup_state.h|pass"
    "src/base/state.cpp|app/setup_app.h|fail"
    "src/wizard/page.cpp|install/install_sequence.h|fail"
    "src/install/work.cpp|uninstall/uninstall_driver.h|fail"
    "src/framework/dialog.cpp|resources/resource.h|fail"
    "src/gadgets/thing.cpp|platform/paths.h|fail"
    "tools/releasetool/check.cpp|app/setup_app.h|fail"
    # The loader is a room of its own: it shares platform/ and nothing else.
    "src/loader/run.cpp|platform/handles.h|pass"
    "src/loader/run.cpp|loader/bundle_format.h|pass"
    "src/loader/run.cpp|base/exit_codes.h|fail"
    "src/loader/run.cpp|framework/dialog.h|fail"
    "src/app/start.cpp|loader/bundle_format.h|fail"
    "tools/releasetool/check.cpp|loader/bundle_format.h|fail"
)
for row in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$row"
    tree=$scratch/tree
    rm -rf "$tree"
    mkdir -p "$tree/src/platform" "$(dirname "$tree/$file")"
    printf '#include <windows.h>\n#include "%s"\n' "$include" >"$tree/$file"
    if bash "$here/check_includes.sh" "$tree" >/dev/null; then got=pass; else got=fail; fi
    if [ "$got" != "$expected" ]; then
        echo "FAIL: $file including $include: expected $expected, got $got"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "The layout check holds and refuses what breaks it."
exit $failed
