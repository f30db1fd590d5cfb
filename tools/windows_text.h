/*
 * Converts wide text to bytes and fetches two texts from Windows: the running program's folder and
 * a menu entry's caption.
 */
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

inline std::string Narrow(const std::wstring& text, UINT codePage = CP_UTF8) {
    const auto convert = [&](char* bytes, size_t capacity) {
        return WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes,
                                   static_cast<int>(capacity), nullptr, nullptr);
    };
    /* The first call only measures. Lengths are passed explicitly, so embedded nulls survive and
       no terminator is added. */
    std::string bytes(convert(nullptr, 0), '\0');
    convert(bytes.data(), bytes.size());
    return bytes;
}

inline std::filesystem::path ProgramFolder() {
    constexpr DWORD kLongestPath = 32768;
    std::wstring program(kLongestPath, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), kLongestPath));
    return std::filesystem::path(program).parent_path();
}

inline std::wstring MenuCaption(HMENU menu, int position) {
    /* Longer captions are cut to 255 characters and a terminator. */
    wchar_t caption[256] = {};
    GetMenuStringW(menu, position, caption, std::size(caption), MF_BYPOSITION);
    return caption;
}
