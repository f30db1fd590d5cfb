# shellcheck shell=bash disable=SC2154
# The whole road, from regsvr32 to the application's command line. Sourced by scripts/test, since
# it writes to the real classes and so must never run outside the throwaway prefix.

# prints EXPECTED COMMAND...: errors count as output, since a crash under QEMU exits with 0.
prints() {
    local actual
    actual=$("${@:2}" 2>&1) && [[ $actual == "$1" ]] && return
    printf 'expected: %s\n     got: %s\n' "$1" "$actual"
    return 1
}

end_to_end() {
    local arch=$1 folder="Vorpex 保护 $1"
    local plain='C:\Samples\假期 01.jpg' encrypted='C:\Samples\budget.xlsx.vpx' photos='C:\Samples\Photos'
    local mixed=("$plain" "$encrypted" "$photos")
    local encrypt='Vorpex Encrypt' share='Vorpex Share' decrypt='Vorpex Decrypt'

    use_locale C
    make_samples
    # The file type outlives unregistering, and an earlier run's must not pass for this one's.
    run_wine reg delete 'HKCR\Vorpex.vpx' /f &>/dev/null || true
    run_wine reg delete 'HKCR\.vpx' /f &>/dev/null || true

    check "$arch: regsvr32 registers the library" install_library "$arch" "$folder"
    check "$arch: menu of a plain file" prints "$encrypt"$'\n'"$share" menu_host list "$plain"
    check "$arch: menu of a .vpx file" prints "$share"$'\n'"$decrypt" menu_host list "$encrypted"
    check "$arch: menu of a folder" prints "$encrypt" menu_host list "$photos"
    check "$arch: menu of a mixed selection" \
        prints "$encrypt"$'\n'"$share"$'\n'"$decrypt" menu_host list "${mixed[@]}"
    check "$arch: choosing Encrypt" \
        prints "-f\"$plain|$photos\" -e\" \"" received_after choose 1 "${mixed[@]}"
    check "$arch: choosing Decrypt" \
        prints "-f\"$encrypted\" -d\" \"" received_after choose 3 "${mixed[@]}"
    check "$arch: opening a .vpx file" \
        prints "\"C:\\$folder\\Vorpex.exe\" -f\"$encrypted\" -o\" \"" received_after open "$encrypted"
    check "$arch: regsvr32 /u unregisters it" prints "" uninstall_library
    check "$arch: no entry is left" prints "" menu_host list "${mixed[@]}"
}

demo_shows_a_relative_path() {
    local output
    output=$(cd "$root/tests" && LC_ALL=C "$root/scripts/demo" ../README.md) || return
    [[ $output == *'Vorpex Encrypt'*'README.md" -e" "'*'Vorpex Share'*'README.md" -s" "'* ]]
}
