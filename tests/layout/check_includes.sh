#!/usr/bin/env bash
# Checks that every #include of the program's own code points down the
# layout drawn in docs/architecture.md: a file may include its own folder and the
# floors below it, never a folder on its own floor or above.
#   check_includes.sh ROOT    exit 0 when the layout holds, 1 with a line per
#                             include that breaks it or folder the rule lacks
set -u
root=${1:?usage: check_includes.sh ROOT}

# Top floor first; folders on one floor don't include each other.
floors=(
    "app releasetool product"
    "install uninstall instances"
    "wizard"
    "log"
    "base"
    "framework resources"
    "platform"
)
declare -A floor_of
for i in "${!floors[@]}"; do
    for folder in ${floors[$i]}; do floor_of[$folder]=$i; done
done
# Rooms of their own: other programs, outside the floors. A room may include
# its own folder and the folders named here; nothing else may include it.
declare -A room_may_include=(
    [loader]="platform"
)

status=0
complain() { echo "$1"; status=1; }

# Every folder of src/ must have its floor, so that the rule can't be
# sidestepped by a new folder.
for dir in "$root"/src/*/; do
    folder=$(basename "$dir")
    [ -n "${floor_of[$folder]:-}" ] || [ -n "${room_may_include[$folder]:-}" ] || complain "src/$folder/: a folder the layout rule doesn't place"
done

check_file() {
    local file=$1 folder=$2 own target rel number text
    own=${floor_of[$folder]:-}
    rel=${file#"$root"/}
    while IFS=: read -r number text; do
        [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^/\"]+)/ ]] || continue
        target=${BASH_REMATCH[1]}
        [ "$target" = "$folder" ] && continue
        if [ -n "${room_may_include[$folder]:-}" ]; then
            [[ " ${room_may_include[$folder]} " == *" $target "* ]] ||
                complain "$rel:$number: $folder/ includes $target/, which its room doesn't share"
            continue
        fi
        if [ -n "${room_may_include[$target]:-}" ]; then
            complain "$rel:$number: $folder/ includes $target/, another program's room"
            continue
        fi
        [ -n "${floor_of[$target]:-}" ] || continue   # not the program's own code
        if [ "${floor_of[$target]}" -le "$own" ]; then
            complain "$rel:$number: $folder/ includes $target/, which is not below it"
        fi
    done < <(grep -n '#[[:space:]]*include' "$file")
}

while IFS= read -r -d '' file; do
    rel=${file#"$root"/src/}
    folder=${rel%%/*}
    { [ -n "${floor_of[$folder]:-}" ] || [ -n "${room_may_include[$folder]:-}" ]; } && check_file "$file" "$folder"
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) -print0)
for program in releasetool:tools/releasetool product:product; do
    [ -d "$root/${program#*:}" ] || continue
    while IFS= read -r -d '' file; do
        check_file "$file" "${program%%:*}"
    done < <(find "$root/${program#*:}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done

[ $status -eq 0 ] && echo "The includes point down the layout."
exit $status
