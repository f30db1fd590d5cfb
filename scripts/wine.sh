# shellcheck shell=bash
# Runs Windows programs in a throwaway Wine prefix inside the build tree.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# use_locale NAME: runs later Windows programs under a locale such as zh_CN, or C.
use_locale() {
    wine_locale=$1.UTF-8
    # Wine silently falls back to ASCII file names unless the locale really exists.
    local compiled=$root/build/locales/$wine_locale
    if [[ $1 != C && ! -d $compiled ]]; then
        mkdir -p "${compiled%/*}"
        localedef -i "$1" -f UTF-8 "$compiled.new"
        mv "$compiled.new" "$compiled"
    fi
}

# run_wine PROGRAM [ARGUMENT...]: a program that hangs is ended, and counts as failed.
run_wine() {
    timeout --foreground --kill-after=5 300 \
        env LOCPATH="$root/build/locales" LC_ALL="$wine_locale" "$wine_loader" "$@" </dev/null
}

# Some kernels, mostly in virtual machines, refuse 32-bit programs. Wine starts its 32-bit loader
# through a wine-preloader if one lies beside it, so in a private copy of the loaders QEMU can be that.
emulate_32_bit_wine() {
    echo "This kernel runs no 32-bit programs; 32-bit Wine will run under QEMU"
    require_packages qemu-user
    local usr=$root/build/wine-loader
    rm -rf "$usr"
    mkdir -p "$usr/lib/wine"
    ln -s /usr/share "$usr"
    ln -s /usr/lib/{x86_64,i386}-linux-gnu "$usr/lib"
    cp /usr/lib/wine/{wine,wine64} "$usr/lib/wine"
    # Given all 4 GB, Wine spends most of a minute probing the upper half at every start.
    printf '%s\n' '#!/bin/sh' 'exec qemu-i386 -R 0x81000000 "$@"' >"$usr/lib/wine/wine-preloader"
    chmod +x "$usr/lib/wine/wine-preloader"
    wine_loader=$usr/lib/wine/wine64
}

# Starts Wine on the prefix in the build tree, making it on first use. It stops with the script.
start_wine() {
    require_packages wine wine64 wine32:i386 locales
    export WINEPREFIX=$root/build/wine WINEARCH=win64 WINEDEBUG=-all
    # No download prompts, no entries in the user's desktop menus, no debugger to wait on.
    export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe,winedbg.exe='
    unset DISPLAY WAYLAND_DISPLAY
    use_locale C

    stop_wine
    wine_loader=wine
    /usr/lib/wine/wine --version &>/dev/null || emulate_32_bit_wine
    if [[ ! -e $WINEPREFIX/.complete ]]; then
        echo "Making the Wine prefix in build/wine (once)"
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
    fi
    trap stop_wine EXIT
    # Booted here, Wine's services cannot inherit a later program's pipe and hold it open.
    wineserver --persistent &>/dev/null
    run_wine wineboot &>/dev/null || die "Wine failed to start in $WINEPREFIX"
    touch "$WINEPREFIX/.complete"
}

stop_wine() {
    if wineserver --kill 2>/dev/null; then
        wineserver --wait
    fi
}
