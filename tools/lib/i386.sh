# How 32-bit x86 code runs on this machine (source this file).
#   ensure_i386_runs   makes sure Wine's 32-bit side can run, and prints one
#                      line that says how: natively, or through the user-mode
#                      emulator qemu-i386 and its version
#
# Some machines' kernels run no 32-bit x86 code at all ("Exec format error"
# from Wine's 32-bit loader). There the kernel's binfmt_misc is told to hand
# every i386 ELF program to qemu-i386. The emulator has to be Debian 13's
# (10.x): older builds take about 50 s for each Wine process start. Its static
# binary is taken from Debian 13's package without touching the machine's
# own packages or package lists.
#
# TAVELON_EMULATE_I386=1 chooses the emulator on a machine that could run the
# code natively, so that the emulated path can be tried anywhere. The handler
# then takes every i386 program of the machine until it is removed:
#   echo -1 > /proc/sys/fs/binfmt_misc/tavelon-i386

i386_handler_name=tavelon-i386
i386_binfmt=/proc/sys/fs/binfmt_misc
i386_qemu_dir=/var/cache/tavelon/qemu-user
i386_qemu=$i386_qemu_dir/usr/bin/qemu-i386
# The first 20 bytes of an i386 ELF executable or shared object, and which
# bits of them count.
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

i386_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

# Exits 0 when a small 32-bit program (the i386 dynamic loader, from the
# 32-bit C library that wine32 brings) runs.
i386_program_runs() {
    /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

i386_handler_registered() {
    [ -f "$i386_binfmt/$i386_handler_name" ] &&
        grep -qx enabled "$i386_binfmt/$i386_handler_name" 2>/dev/null
}

# The interpreter of another enabled binfmt_misc handler that takes i386
# programs (a distribution's qemu-user-binfmt, say), or nothing.
i386_foreign_interpreter() {
    local entry
    for entry in "$i386_binfmt"/*; do
        [ "$(basename "$entry")" = "$i386_handler_name" ] && continue
        grep -qx enabled "$entry" 2>/dev/null || continue
        grep -q '^magic 7f454c460101010000000000000000000200030' "$entry" 2>/dev/null || continue
        sed -n 's/^interpreter //p' "$entry"
        return 0
    done
}

i386_qemu_version() {
    "$i386_qemu" --version 2>/dev/null | sed -n '1s/.*version \([0-9.]*\).*/\1/p'
}

i386_fail() {
    echo "32-bit x86 code can't run on this machine: $1" >&2
    exit 1
}

# Downloads Debian 13's qemu-user once and unpacks it into its own folder.
i386_fetch_qemu() {
    [ -x "$i386_qemu" ] && return 0
    local work uri keyring
    work=$(mktemp -d)
    # The machine's own Debian mirror, for the newer release.
    uri=$(grep -h -m1 -E '^URIs: .*/debian/?$' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}')
    [ -n "$uri" ] || uri=$(grep -h -m1 -E '^deb .*/debian/? ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}')
    [ -n "$uri" ] || { rm -rf "$work"; i386_fail "no Debian mirror found in the apt sources to fetch the emulator from"; }
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    mkdir -p "$work/lists/partial" "$work/archives/partial"
    echo "deb [signed-by=$keyring] $uri trixie main" >"$work/sources.list"
    local opts=(-o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=-
        -o Dir::State::Lists="$work/lists" -o Dir::Cache::Archives="$work/archives"
        -o APT::Architecture=amd64 -o APT::Architectures=amd64)
    echo "Fetching the user-mode emulator qemu-i386 from Debian 13..."
    if ! i386_sudo apt-get "${opts[@]}" update -qq >/dev/null 2>&1 ||
        ! (cd "$work" && i386_sudo apt-get "${opts[@]}" download qemu-user >/dev/null 2>&1); then
        rm -rf "$work"
        i386_fail "the emulator's package (Debian 13's qemu-user) could not be downloaded"
    fi
    i386_sudo mkdir -p "$i386_qemu_dir"
    i386_sudo dpkg -x "$work"/qemu-user_*.deb "$i386_qemu_dir"
    rm -rf "$work"
    [ -x "$i386_qemu" ] || i386_fail "the emulator's package holds no usr/bin/qemu-i386"
}

i386_register_emulator() {
    if [ ! -f "$i386_binfmt/register" ]; then
        i386_sudo mount -t binfmt_misc binfmt_misc "$i386_binfmt" 2>/dev/null ||
            i386_fail "the kernel's binfmt_misc can't be mounted at $i386_binfmt; load the module (modprobe binfmt_misc) or run a kernel that has it"
    fi
    i386_fetch_qemu
    if ! i386_handler_registered; then
        # F: the kernel opens the emulator now, so that it is found in every
        # mount namespace and chroot later on.
        printf ':%s:M::%s:%s:%s:F\n' "$i386_handler_name" "$i386_magic" "$i386_mask" "$i386_qemu" |
            i386_sudo tee "$i386_binfmt/register" >/dev/null ||
            i386_fail "the emulator could not be registered with binfmt_misc"
    fi
    i386_program_runs || i386_fail "even through qemu-i386 $(i386_qemu_version) the 32-bit loader does not run"
}

ensure_i386_runs() {
    if i386_handler_registered; then
        : # chosen before, or needed here; either way it runs every i386 program now
    elif [ -z "${TAVELON_EMULATE_I386:-}" ] && i386_program_runs; then
        local other
        other=$(i386_foreign_interpreter)
        if [ -n "$other" ]; then
            echo "32-bit x86 code runs through $other, registered with binfmt_misc outside this project."
        else
            echo "32-bit x86 code runs natively on this machine."
        fi
        return 0
    else
        if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
            if [ -n "${TAVELON_EMULATE_I386:-}" ]; then
                i386_fail "the emulator was chosen (TAVELON_EMULATE_I386), and registering it needs root (run as root or with sudo)"
            fi
            i386_fail "this kernel runs no 32-bit code natively, and registering an emulator needs root (run as root or with sudo)"
        fi
        [ -n "${TAVELON_EMULATE_I386:-}" ] || echo "This kernel runs no 32-bit x86 code; setting up the user-mode emulator..."
        i386_register_emulator
    fi
    echo "32-bit x86 code runs through the user-mode emulator qemu-i386 $(i386_qemu_version) (binfmt_misc handler $i386_handler_name)."
}
