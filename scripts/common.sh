# shellcheck shell=bash
# What the scripts share: installing packages and building.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readonly root
readonly architectures=(x64 x86)

die() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# The command or file that shows each Debian package to be present.
declare -rA package_probes=(
    [cmake]=cmake
    [ninja-build]=ninja
    [g++-mingw-w64-x86-64-win32]=x86_64-w64-mingw32-g++-win32
    [g++-mingw-w64-i686-win32]=i686-w64-mingw32-g++-win32
    [libboost-dev]=/usr/include/boost/algorithm/string/case_conv.hpp
    [wine]=wine
    [wine64]=/usr/lib/wine/wine64
    [wine32:i386]=/usr/lib/wine/wine
    [qemu-user]=qemu-i386
    [locales]=/usr/share/i18n/locales/zh_CN
    [doctest-dev]=/usr/include/doctest/doctest.h
    [clang-format-14]=clang-format-14
)
readonly build_packages=(cmake ninja-build g++-mingw-w64-{x86-64,i686}-win32 libboost-dev)

# require_packages [PACKAGE...]: makes sure of what the build needs, and of these besides.
require_packages() {
    local package probe missing=() as_root=()
    for package in "${build_packages[@]}" "$@"; do
        probe=${package_probes[$package]}
        [[ $probe == /* && -e $probe ]] || command -v "$probe" >/dev/null || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    if ! grep -qsx 'ID=debian' /etc/os-release || ! grep -qsx 'VERSION_ID="12"' /etc/os-release; then
        die "please install these (Debian's names): ${missing[*]}"
    fi
    echo "Installing Debian packages: ${missing[*]}"
    ((EUID == 0)) || as_root=(sudo)
    if [[ ${missing[*]} == *:i386* ]]; then
        echo "Enabling the i386 architecture for 32-bit Wine"
        "${as_root[@]}" dpkg --add-architecture i386
    fi
    # One unreachable source need not stop us; the install says so if it matters.
    "${as_root[@]}" apt-get -qq update || true
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -qq install --no-install-recommends "${missing[@]}" >/dev/null
}

# build [TARGET...]: puts both libraries into dist/, and the targets into build/ARCH/bin/.
build() {
    local arch
    for arch in "${architectures[@]}"; do
        if [[ ! -e $root/build/$arch/build.ninja ]]; then
            cmake -S "$root" --preset "$arch" >/dev/null
        fi
        cmake --build "$root/build/$arch" --target handler "$@"
        cmake --install "$root/build/$arch" >/dev/null
    done
}
