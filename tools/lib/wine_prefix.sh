# Wine prefixes for the demo and the tests. Source this file; it defines:
#   wine_env                  quiet, reproducible Wine settings
#   ensure_wine_template DIR  a prefix made once (wineboot -i), with fonts
#   clone_wine_prefix TEMPLATE DIR
#                             a cheap clone with its own registry, C: drive,
#                             wineserver and pending-operation list; the big
#                             system folders are symlinks to the template
#   use_virtual_desktop DIR SIZE
#                             the prefix's windows open in one Wine desktop
#                             window of SIZE (such as 800x600), which draws
#                             title bars where no window manager runs
#   use_screen_dpi DIR DPI    the prefix's screen has DPI dots per inch
#                             (96 is 100 %, 144 150 %, 192 200 %)
#   scaled_size SIZE DPI      SIZE (such as 800x600) grown from 96 to DPI
#   winpath PATH              a Linux path as Wine's Z: drive names it
wine_env() {
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEARCH=win64
    # UTF-8 file names on the Linux side, the 1252 code page on the Windows
    # side: names outside the code page exist only for the wide calls.
    export LANG=C.UTF-8
    unset LC_ALL
}

winpath() { printf 'Z:%s' "${1//\//\\}"; }

ensure_wine_template() {
    local dir=$1
    [ -f "$dir/.template-ready" ] && return 0
    mkdir -p "$(dirname "$dir")"
    (
        flock 9
        [ -f "$dir/.template-ready" ] && exit 0
        rm -rf "$dir"
        wine_env
        WINEPREFIX=$dir wineboot -i >/dev/null 2>&1
        WINEPREFIX=$dir wineserver -w
        own_user_folders "$dir"
        # Debian's Wine keeps its fonts outside the prefix.
        cp /usr/share/wine/fonts/*.ttf "$dir/drive_c/windows/Fonts/" 2>/dev/null || true
        touch "$dir/.template-ready"
    ) 9>"$dir.lock"
}

# Wine links the user's Desktop, Documents, Templates and the like to the
# Linux home folder; a prefix of ours gets real folders instead, so that
# nothing a test or the demo does, or walks, reaches outside the prefix.
own_user_folders() {
    local link
    find "$1/drive_c/users" -type l 2>/dev/null | while read -r link; do
        rm -f "$link" && mkdir -p "$link"
    done
}

clone_wine_prefix() {
    local template=$1 dir=$2 item name
    rm -rf "$dir"
    mkdir -p "$dir/dosdevices" "$dir/drive_c/windows"
    cp "$template"/*.reg "$template/.update-timestamp" "$dir/"
    for item in "$template"/drive_c/*; do
        name=$(basename "$item")
        [ "$name" = windows ] || cp -a "$item" "$dir/drive_c/"
    done
    for item in "$template"/drive_c/windows/*; do
        name=$(basename "$item")
        case "$name" in
            temp|logs|win.ini|system.ini) cp -a "$item" "$dir/drive_c/windows/" ;;
            *) ln -s "$item" "$dir/drive_c/windows/$name" ;;
        esac
    done
    own_user_folders "$dir"
    ln -s ../drive_c "$dir/dosdevices/c:"
    ln -s / "$dir/dosdevices/z:"
}

# Written into the registry file before the prefix's wineserver starts, so
# that every program of the prefix runs on that desktop.
use_virtual_desktop() {
    printf '\n[Software\\\\Wine\\\\Explorer]\n"Desktop"="Default"\n\n[Software\\\\Wine\\\\Explorer\\\\Desktops]\n"Default"="%s"\n' "$2" >>"$1/user.reg"
}

# Also written before the wineserver starts: every program reads the
# screen's resolution once, when it starts.
use_screen_dpi() {
    printf '\n[Control Panel\\\\Desktop]\n"LogPixels"=dword:%08x\n' "$2" >>"$1/user.reg"
}

scaled_size() {
    local width=${1%x*} height=${1#*x}
    printf '%dx%d' $((width * $2 / 96)) $((height * $2 / 96))
}
