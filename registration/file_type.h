#pragma once

#include <windows.h>

inline constexpr wchar_t kEncryptedFileType[] = L".vpx";

// Its default value is the bare path of Vorpex.exe, which is also how the menu handlers find it.
inline constexpr wchar_t kDefaultIconKey[] = L"Vorpex.vpx\\DefaultIcon";

// Makes .vpx files show the icon of, and open with, the Vorpex.exe beside the library.
// A write that fails does not stop the others; the first failure is returned.
HRESULT RegisterEncryptedFileType(PCWSTR modulePath) noexcept;
