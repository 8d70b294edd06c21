# Readable reports on what a run of the setup program left in a Wine prefix.
# Source this file after wine_prefix.sh; WINEPREFIX names the prefix, whose
# wineserver should be kept running (wineserver -p) so that looking does not
# start Windows afresh and carry out pending restart operations.
#
#   setup_report TITLE EXIT_CODE   the whole report on one run
#   report_install_folder          the install folder's tree, if any
#   report_install_log             the install log, if any
#   report_shortcuts LINK_INFO     each logged shortcut with its target
#   report_product_registry        the values of the product's three keys
#   report_logged_items_left LOG   which logged shortcuts and folders remain
#   report_temp_copies             self-deleting copies in the temp folder

report_product_key='HKLM\SOFTWARE\Orvane\Tavelon 6'
report_registry_keys=(
    'HKLM\SOFTWARE\Orvane\Tavelon 6'
    'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Tavlo6.exe'
    'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tavelon 6'
)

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
    local key values
    for key in "${report_registry_keys[@]}"; do
        report_heading "Registry $key (32-bit view)"
        # reg prints its failure on standard output, so its exit code decides.
        if values=$(wine reg query "$key" /reg:32 </dev/null 2>/dev/null); then
            printf '%s\n' "$values" | tr -d '\r' | sed '/^$/d; /^HKEY_/d; s/^ */   /'
        else
            echo "   (no such key)"
        fi
    done
}

report_unix_path() {
    realpath -m "$(winepath -u "$1" 2>/dev/null)"
}

report_install_log() {
    local log
    log=$(report_unix_path "$(report_install_dir)\TavUnInst.log")
    report_heading "Install log TavUnInst.log"
    if [ -f "$log" ]; then
        tr -d '\r' <"$log" | sed 's/^/   | /'
    else
        echo "   (not there)"
    fi
}

# Every shortcut the install log names, read back through the shell.
report_shortcuts() {
    local tool=$1 log links=()
    log=$(report_unix_path "$(report_install_dir)\TavUnInst.log")
    report_heading "Shortcuts"
    [ -f "$log" ] || { echo "   (no install log)"; return 0; }
    mapfile -t links < <(tr -d '\r' <"$log" | sed -n 's/^Shell Link: //p')
    [ ${#links[@]} -gt 0 ] || { echo "   (none logged)"; return 0; }
    wine "$tool" "${links[@]}" </dev/null 2>/dev/null | tr -d '\r' | sed 's/^/   /'
}

# The shortcuts and group folder an install log named, each marked "still
# there" or "gone": for the report after a removal. LOG_COPY is a copy of
# the install log taken before the removal.
report_logged_items_left() {
    local log_copy=$1 item
    report_heading "Shortcuts and group folder the install log named"
    tr -d '\r' <"$log_copy" | sed -n 's/^Shell Link: //p; s/^Made Dir: //p' | while IFS= read -r item; do
        if [ -e "$(report_unix_path "$item")" ]; then
            printf '   still there  %s\n' "$item"
        else
            printf '   gone         %s\n' "$item"
        fi
    done
}

report_temp_copies() {
    local temp
    temp=$(report_unix_path 'C:\users\'"$(whoami)"'\Temp')
    report_heading "Self-deleting copies in the temporary folder"
    # Each copy lies in a folder of its own, tav and eight hex digits.
    if compgen -G "$temp/tav*/uni*.tmp" >/dev/null; then
        (cd "$temp" && ls -1 tav*/uni*.tmp | sed 's/^/   /')
    else
        echo "   (none)"
    fi
}

setup_report() {
    local title=$1 code=$2
    printf '\n== %s\n' "$title"
    printf '   exit code %s\n' "$code"
    report_install_folder
    report_install_log
    [ -n "${report_link_tool:-}" ] && report_shortcuts "$report_link_tool"
    report_product_registry
}
