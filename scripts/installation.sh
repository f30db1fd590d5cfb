# shellcheck shell=bash
# One library and the stand-in Vorpex.exe, installed in the Wine prefix and used through the host.

source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"

declare -rA library_names=([x64]=VorpexMenuHandler_64.dll [x86]=VorpexMenuHandler.dll)
declare -rA system_folders=([x64]=system32 [x86]=syswow64)

# install_library ARCH FOLDER: the folder lies directly on drive C, and is made anew.
install_library() {
    installed_arch=$1
    installed_folder=$2
    local folder=$WINEPREFIX/drive_c/$2
    rm -rf "$folder" && mkdir "$folder" &&
        cp "$root/dist/${library_names[$1]}" "$root/build/$1/bin/Vorpex.exe" "$folder" &&
        regsvr32 /s
}

uninstall_library() {
    regsvr32 /s /u
}

regsvr32() {
    run_wine "C:\\windows\\${system_folders[$installed_arch]}\\regsvr32.exe" "$@" \
        "C:\\$installed_folder\\${library_names[$installed_arch]}"
}

menu_host() {
    run_wine "$root/build/$installed_arch/bin/menu_host.exe" "$@"
}

# received_after HOST-ARGUMENT...: runs the host, and prints the command line that the stand-in got.
received_after() {
    local record=$WINEPREFIX/drive_c/$installed_folder/command-line.txt deadline=$((SECONDS + 60))
    rm -f "$record"
    menu_host "$@" || return
    until [[ -e $record ]]; do
        ((SECONDS < deadline)) || die "Vorpex.exe did not start"
        sleep 0.05
    done
    cat "$record"
}

# Makes a few empty files and a folder in C:\Samples.
make_samples() {
    mkdir -p "$WINEPREFIX/drive_c/Samples/Photos"
    touch "$WINEPREFIX/drive_c/Samples/"{plan.docx,'假期 01.jpg',budget.xlsx.vpx}
}
