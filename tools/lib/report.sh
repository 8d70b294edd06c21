# Readable reports on what a run of the setup program left in a Wine prefix.
# Source this file after wine_prefix.sh; WINEPREFIX names the prefix, whose
# wineserver should be kept running (wineserver -p) so that looking does not
# start Windows afresh and carry out pending restart operations.
#
#   setup_report TITLE EXIT_CODE   the whole report on one run
#   report_install_folder          the install folder's tree, if any
#   report_product_registry        the values of the product key

report_product_key='HKLM\SOFTWARE\Orvane\Tavelon 6'

report_heading() {
    printf '\n-- %s\n' "$1"
}

# One REG_SZ value of the 32-bit registry view, or nothing.
report_reg_value() {
    wine reg query "$1" /v "$2" /reg:32 </dev/null 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# The install folder as a Windows path: the product key's "Path" when an
# install recorded one, else where a fresh install goes by default.
report_install_dir() {
    local dir
    dir=$(report_reg_value "$report_product_key" Path)
    if [ -z "$dir" ]; then
        dir=$(report_reg_value 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion' ProgramFilesDir)
        dir="$dir\\Tavelon 6"
    fi
    printf '%s\n' "$dir"
}

report_install_folder() {
    local windir unixdir
    windir=$(report_install_dir)
    unixdir=$(realpath -m "$(winepath -u "$windir" 2>/dev/null)")
    report_heading "Install folder $windir"
    if [ ! -d "$unixdir" ]; then
        echo "   (not there)"
        return 0
    fi
    # One line per entry, indented by depth; folders end with "/".
    (cd "$unixdir" && find . -mindepth 1 | LC_ALL=C sort) | while IFS= read -r entry; do
        local depth=${entry//[^\/]/}
        local name=${entry##*/}
        [ -d "$unixdir/$entry" ] && name="$name/"
        printf '   %*s%s\n' $(( (${#depth} - 1) * 2 )) '' "$name"
    done
}

report_product_registry() {
    local values
    report_heading "Registry $report_product_key (32-bit view)"
    # reg prints its failure on standard output, so its exit code decides.
    if values=$(wine reg query "$report_product_key" /s /reg:32 </dev/null 2>/dev/null); then
        printf '%s\n' "$values" | tr -d '\r' | sed '/^$/d; s/^/   /'
    else
        echo "   (no such key)"
    fi
}

setup_report() {
    local title=$1 code=$2
    printf '\n== %s\n' "$title"
    printf '   exit code %s\n' "$code"
    report_install_folder
    report_product_registry
}
